// Shared pieces of the media tests that run under Windows: scratch folders
// named after the test, file contents, the built qvxstub, and what the
// process saw when it prepared the archive library folder at start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "tests/support/temporary_folder.h"

namespace quorvex::test {

// The shared temporary folder (named quorvex_media_<name>) as the media
// tests write paths: a filesystem path, and paths inside it as engine text
// from UTF-8 names.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);

  const std::filesystem::path& Path() const { return path_; }
  // The path of a file or folder inside, as engine text.
  Text operator/(std::string_view relative) const;

 private:
  test_support::TemporaryFolder folder_;
  std::filesystem::path path_;
};

Text PathText(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& path);

// Deterministic content of the given size: runs of words (compressible)
// alternating with pseudo-random bytes.
std::string MixedContent(size_t size, uint32_t seed);

// Every file below folder as "sub\name" relative paths, sorted.
std::vector<std::string> RelativeFiles(const std::filesystem::path& folder);

// The built qvxstub.exe as a Windows path.
Text QvxstubPath();

// Runs program with the given argument text (after the program name), waits
// up to two minutes and returns its exit code; -1 when it could not run or
// did not end.
long RunAndWait(const Text& program, const Text& arguments);

// Names of the "{GUID}" files in the temporary folder (left-overs of
// out-of-process extraction).
std::vector<std::wstring> GuidFilesInTemporaryFolder();

// What the process's start-up preparation of the library folder did.
struct LibraryFolderStart {
  Text folder;
  bool plantedEngineRemoved = false;
};
const LibraryFolderStart& LibraryFolderAtStart();

}  // namespace quorvex::test

/*
 * Implements the media tests' helpers: scratch folders, byte-level file I/O, deterministic
 * content, sorted file listings, running qvxstub and scanning the temporary folder. A gtest global
 * environment forces LibraryFolderAtStart before the first test. The library folder is therefore
 * prepared exactly once, after a fake engine file was planted in it, and any test can read back
 * what that preparation did.
 */
#include "media_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "media/archive_library_folder.h"
#include "media/file_access.h"
#include "platform/wide_text.h"

namespace quorvex::test {

namespace fs = std::filesystem;

namespace {

// Like the engine at start-up: the library folder is prepared once, before
// any archive call. A stale engine file is planted first, so a test can see
// that the preparation removed it.
LibraryFolderStart PrepareLibraryFolderLikeTheEngine() {
  LibraryFolderStart start;
  const Text folder = ArchiveLibraryFolder();
  // CreateDirectoryW fails when the folder already exists, and that failure is ignored here.
  CreateDirectoryW(Wide(folder), nullptr);
  const fs::path planted = fs::path(Wide(folder)) / L"7z.dll";
  WriteBytes(planted, "not an engine");
  start.folder = PrepareArchiveLibraryFolder();
  // The planted file is gone only if PrepareArchiveLibraryFolder removed it.
  start.plantedEngineRemoved = !fs::exists(planted);
  return start;
}

class LibraryFolderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { LibraryFolderAtStart(); }
};

// Registered during static initialisation so that it runs before any test; gtest owns the
// environment object.
[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new LibraryFolderEnvironment);

}  // namespace

ScratchFolder::ScratchFolder(const std::string& name)
    : folder_(L"quorvex_media_" + WideCopy(Utf8ToText(name))), path_(folder_.Path()) {}

Text ScratchFolder::operator/(std::string_view relative) const {
  // make_preferred turns the forward slashes of a UTF-8 name such as "sub/a.txt" into backslashes.
  return PathText(path_ / fs::path(Utf8ToText(relative)).make_preferred());
}

Text PathText(const fs::path& path) { return FromWide(path.c_str()); }

void WriteBytes(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

std::string MixedContent(size_t size, uint32_t seed) {
  static const char* const words[] = {"setup ", "engine ", "archive ", "payload ", "folder ", "value\r\n"};
  std::string content;
  content.reserve(size);
  // The seed is scrambled into the starting state, and each step below is a 32-bit xorshift, so
  // one seed always yields the same bytes.
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  // Each round appends either 200 words or 1024 random bytes, so the text overshoots and is cut
  // back to size.
  while (content.size() < size) {
    if (next() % 2 == 0) {
      for (int i = 0; i < 200; ++i) content += words[next() % 6];
    } else {
      for (int i = 0; i < 1024; ++i) content += static_cast<char>(next() & 0xFF);
    }
  }
  content.resize(size);
  return content;
}

std::vector<std::string> RelativeFiles(const fs::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Relative paths use the platform separator, giving "sub\small.txt"; sorting makes comparisons
    // independent of directory order.
    if (entry.is_regular_file()) files.push_back(TextToUtf8(PathText(fs::relative(entry.path(), folder))));
  }
  std::sort(files.begin(), files.end());
  return files;
}

Text QvxstubPath() {
  Text path = Utf8ToText(QVXSTUB_PATH);
  // The build tree is a Linux path: drive Z: is the Linux root under Wine.
  if (!path.empty() && path.front() == u'/') path = u"Z:" + path;
  std::replace(path.begin(), path.end(), u'/', u'\\');
  return path;
}

long RunAndWait(const Text& program, const Text& arguments) {
  // The program is quoted as the first token so that paths with spaces survive. CreateProcessW may
  // modify the command line, hence the non-const buffer.
  Text commandLine = u"\"" + program + u"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(Wide(program), reinterpret_cast<wchar_t*>(commandLine.data()), nullptr, nullptr, FALSE,
                      0, nullptr, nullptr, &startup, &process)) {
    return -1;
  }
  CloseHandle(process.hThread);
  long result = -1;
  // The wait gives up after 120000 ms; a timed-out child is terminated and the result stays -1.
  if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0) {
    DWORD exitCode = 0;
    if (GetExitCodeProcess(process.hProcess, &exitCode)) result = static_cast<long>(exitCode);
  } else {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hProcess);
  return result;
}

std::vector<std::wstring> GuidFilesInTemporaryFolder() {
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(fs::path(Wide(TemporaryFolder())))) {
    const std::wstring name = entry.path().filename().wstring();
    // A braced GUID is 38 characters, so shorter names and names without an opening brace are
    // skipped.
    if (name.size() >= 38 && name.front() == L'{') names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

const LibraryFolderStart& LibraryFolderAtStart() {
  // As a function-local static, the preparation runs on the first call only, whether that call
  // comes from the environment or a test.
  static const LibraryFolderStart start = PrepareLibraryFolderLikeTheEngine();
  return start;
}

}  // namespace quorvex::test

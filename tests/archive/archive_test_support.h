// Shared helpers of the archive library tests: the fixture folder made by
// make_fixtures.sh before the run, per-test scratch folders, file helpers
// and thin wrappers over the exported functions.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/qvx_archive.h"
#include "tests/support/temporary_folder.h"

namespace archive_test {

// Windows path of the folder make_fixtures.sh filled (payload\, hostile\,
// 7zz-made archives); outputs for the check after the run go to its out\.
std::wstring FixtureFolder();
std::wstring Fixture(const std::wstring& relative);
std::wstring OutputFolder();

// The folder the library places 7z.dll in during the tests.
std::wstring EngineFolder();

// A fresh, empty folder for the running test.
std::wstring ScratchFolder();

void WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path);  // empty when missing
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// Every file and folder below folder, relative, folders with a trailing '\'.
std::vector<std::wstring> TreeOf(const std::wstring& folder);
using quorvex::test_support::RemoveTree;

struct Listed {
  std::wstring path;
  uint64_t size = 0;
  uint64_t packedSize = 0;
  uint32_t crc = 0;
  bool isFolder = false;
  FILETIME modified{};
  uint32_t attributes = 0;
};
// The listing as copies; fails the test (and returns empty) when it fails.
std::vector<Listed> ListOf(const std::wstring& archive, const wchar_t* password = nullptr);
const Listed* FindListed(const std::vector<Listed>& list, const std::wstring& path);

// A QvxEntries over strings that outlive it.
class Entries {
 public:
  Entries(std::initializer_list<std::wstring> items);
  explicit Entries(std::vector<std::wstring> items);
  const QvxEntries* get() const { return &entries_; }

 private:
  std::vector<std::wstring> strings_;
  std::vector<const wchar_t*> pointers_;
  QvxEntries entries_{};
};

int32_t Create(const std::wstring& archive, int32_t type, const Entries* withFolder, const Entries* plain,
               const wchar_t* switches = L"", const wchar_t* password = nullptr,
               int32_t updateMode = QVX_UPDATE_CREATE);
int32_t Extract(const std::wstring& archive, const std::wstring& destination, const Entries* entries = nullptr,
                bool withPaths = true, const wchar_t* password = nullptr, QvxOverwriteCallback overwrite = nullptr);

// The compression preset switch texts the engine builds, for preset number
// n ("0".."6") with header encryption on or off; threads as on a machine
// with two processors.
std::wstring PresetSwitches(int preset, bool headerEncryption);

// Base fixture: points the library at EngineFolder() and lifts any memory
// limit before each test.
class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace archive_test

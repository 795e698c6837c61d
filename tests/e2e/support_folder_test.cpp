// The support folder of a run: the first qvx<N> in the temporary folder
// that is neither a folder nor a file, removed again when the run ends.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/setup_fixture.h"

namespace quorvex::e2e {
namespace {

using Records = std::vector<std::string>;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Points TMP and TEMP of this process, and so of the setups it starts, at a
// folder of the test's own while it lives: other tests running at the same
// time take qvx<N> names in the shared temporary folder.
class PrivateTemporaryFolder {
 public:
  explicit PrivateTemporaryFolder(std::wstring folder) : folder_(std::move(folder)) {
    CreateDirectoryW(folder_.c_str(), nullptr);
    for (const wchar_t* name : {L"TMP", L"TEMP"}) {
      wchar_t value[MAX_PATH + 1] = {};
      const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH + 1);
      saved_.emplace_back(name, std::wstring(value, length <= MAX_PATH ? length : 0));
      SetEnvironmentVariableW(name, folder_.c_str());
    }
  }
  ~PrivateTemporaryFolder() {
    for (const auto& [name, value] : saved_) SetEnvironmentVariableW(name, value.empty() ? nullptr : value.c_str());
  }
  PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
  PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;
  const std::wstring& Path() const { return folder_; }

 private:
  std::wstring folder_;
  std::vector<std::pair<const wchar_t*, std::wstring>> saved_;
};

TEST(SupportFolder, TheFirstFreeNameIsTakenAndRemovedAtTheEnd) {
  SetupFolder setup;
  ASSERT_TRUE(setup.Build({.script = "Record(SUPPORTDIR TEMPDIR, rec.dll)\n"}));
  const PrivateTemporaryFolder privateTemp(setup.PathOf(L"temp\\"));
  const std::wstring& temp = privateTemp.Path();
  int free = 1;
  while (Exists(temp + L"qvx" + std::to_wstring(free))) ++free;
  // A folder and then a file in the way: both names are taken.
  const std::wstring folderInTheWay = temp + L"qvx" + std::to_wstring(free);
  const std::wstring fileInTheWay = temp + L"qvx" + std::to_wstring(free + 1);
  const std::wstring expected = L"qvx" + std::to_wstring(free + 2);
  ASSERT_TRUE(CreateDirectoryW(folderInTheWay.c_str(), nullptr));
  HANDLE file =
      CreateFileW(fileInTheWay.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);

  const SetupRun run = setup.Run({L"/s"});

  RemoveDirectoryW(folderInTheWay.c_str());
  DeleteFileW(fileInTheWay.c_str());
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u);
  ASSERT_EQ(run.records.size(), 2u) << ::testing::PrintToString(run.records);
  const std::string tempDir = run.records[1].substr(run.records[1].find('=') + 1);
  EXPECT_EQ(run.records[0], "SUPPORTDIR=" + tempDir + ToUtf8(expected) + "\\");
  EXPECT_FALSE(Exists(temp + expected)) << "the support folder outlived the run";
}

}  // namespace
}  // namespace quorvex::e2e

// The support folder of a run: the first qvx<N> in the temporary folder
// that is neither a folder nor a file, removed again when the run ends.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/setup_fixture.h"

namespace quorvex::e2e {
namespace {

using Records = std::vector<std::string>;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring TemporaryFolderPath() {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  return temp;
}

TEST(SupportFolder, TheFirstFreeNameIsTakenAndRemovedAtTheEnd) {
  SetupFolder setup;
  ASSERT_TRUE(setup.Build({.script = "Record(SUPPORTDIR TEMPDIR, rec.dll)\n"}));
  const std::wstring temp = TemporaryFolderPath();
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

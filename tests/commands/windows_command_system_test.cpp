#include "commands/windows_command_system.h"

#include <windows.h>

#include <filesystem>
#include <fstream>

#include "command_test_support.h"
#include "commands/path_commands.h"
#include "commands/variable_commands.h"
#include "windows_test_support.h"

namespace quorvex::testing {
namespace {

// The stored spelling: the whole path matches ignoring case (the system's
// temporary folder may be stored in another letter case than it reports) and
// the components this test created match exactly.
::testing::AssertionResult StoredSpelling(const Text& actual, const Text& expected, size_t exactTail) {
  if (EqualsIgnoreCase(actual, expected) && actual.size() >= exactTail &&
      actual.substr(actual.size() - exactTail) == expected.substr(expected.size() - exactTail)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << TextToUtf8(actual) << " is not " << TextToUtf8(expected);
}

class WindowsCommands : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    engine.services.Provide<CommandSystem>(&WindowsCommandSystem());
  }
};

TEST_F(WindowsCommands, GetEnvironment) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"QVX_COMMANDS_TEST", L"some value"));
  Run(RunGetEnvironment, u"Get Environment", {u"qvx_commands_test", u"$OUT$"});
  EXPECT_EQ(Get(u"OUT"), u"some value");

  Run(RunGetEnvironment, u"Get Environment", {u"QVX_NOT_DEFINED_ANYWHERE", u"OUT"});
  EXPECT_EQ(Get(u"OUT"), u"%QVX_NOT_DEFINED_ANYWHERE%");

  Run(RunGetEnvironment, u"Get Environment", {u"", u"OUT"});
  const Text block = Get(u"OUT");
  EXPECT_EQ(block.find(u'\n'), Text::npos);
  EXPECT_NE(block.find(u"$NEWLINE$QVX_COMMANDS_TEST=some value"), Text::npos) << TextToUtf8(block);
  // As many entries as the process's block holds.
  size_t entries = 0;
  LPWCH environment = GetEnvironmentStringsW();
  for (const wchar_t* entry = environment; *entry != L'\0'; entry += wcslen(entry) + 1) ++entries;
  FreeEnvironmentStringsW(environment);
  size_t separators = 0;
  for (size_t at = block.find(u"$NEWLINE$"); at != Text::npos; at = block.find(u"$NEWLINE$", at + 1)) ++separators;
  EXPECT_EQ(separators + 1, entries);

  SetEnvironmentVariableW(L"QVX_COMMANDS_TEST", nullptr);
}

TEST_F(WindowsCommands, GetTemporaryFileCreatesAnEmptyFileInTheEngineFolder) {
  TemporaryFolder folder(L"qvx_commands_GetTemporaryFile");
  engine.temporaryFolder = folder.PathText();
  Run(RunGetTemporaryFile, u"Get Temporary File", {u"$FIRST$"});
  Run(RunGetTemporaryFile, u"Get Temporary File", {u"SECOND"});
  const Text first = Get(u"FIRST");
  const Text second = Get(u"SECOND");
  EXPECT_NE(first, second);
  for (const Text& path : {first, second}) {
    EXPECT_TRUE(StartsWithIgnoreCase(path, folder.PathText() + u"qvx")) << TextToUtf8(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(Wide(path), GetFileExInfoStandard, &data)) << TextToUtf8(path);
    EXPECT_EQ(data.nFileSizeLow, 0u);
  }

  engine.temporaryFolder = folder.PathText() + u"missing\\";
  Run(RunGetTemporaryFile, u"Get Temporary File", {u"FIRST"});
  EXPECT_EQ(Get(u"FIRST"), u"");
}

TEST_F(WindowsCommands, ConvertPathShortAndLongForms) {
  TemporaryFolder folder(L"qvx_commands_ConvertPath");
  const Text longFolder = folder.PathText() + u"A Rather Long Folder Name";
  const Text longFile = longFolder + u"\\Some Long File Name.text";
  ASSERT_TRUE(CreateDirectoryW(Wide(longFolder), nullptr));
  std::ofstream(std::filesystem::path(reinterpret_cast<const wchar_t*>(longFile.c_str()))) << "x";

  Set(u"P", longFile);
  Run(RunConvertPath, u"Convert Path", {u"P", u"TRUE"});
  const Text shortPath = Get(u"P");
  EXPECT_EQ(shortPath.find(u' '), Text::npos) << TextToUtf8(shortPath);
  EXPECT_NE(shortPath.find(u'~'), Text::npos) << TextToUtf8(shortPath);
  wchar_t expanded[MAX_PATH + 1] = {};
  ASSERT_NE(GetLongPathNameW(Wide(shortPath), expanded, MAX_PATH + 1), 0u);
  EXPECT_TRUE(EqualsIgnoreCase(FromWide(expanded), longFile)) << TextToUtf8(FromWide(expanded));

  // The long form gives the stored spelling back, from a short or lower-cased
  // path, relative segments resolved and the trailing backslash dropped.
  const size_t tail = longFile.size() - folder.PathText().size();
  Run(RunConvertPath, u"Convert Path", {u"P", u"FALSE"});
  EXPECT_TRUE(StoredSpelling(Get(u"P"), longFile, tail));
  Set(u"P", LowerText(longFolder) + u"\\..\\a rather long folder name\\");
  Run(RunConvertPath, u"Convert Path", {u"P", u"FALSE"});
  EXPECT_TRUE(StoredSpelling(Get(u"P"), longFolder, longFolder.size() - folder.PathText().size()));

  // A path without a drive is taken below SETUPPATH.
  Set(u"SETUPPATH", longFolder);
  Set(u"P", u"some long file name.TEXT");
  Run(RunConvertPath, u"Convert Path", {u"P", u"FALSE"});
  EXPECT_TRUE(StoredSpelling(Get(u"P"), longFile, tail));

  Set(u"P", longFolder + u"\\nothing here");
  Run(RunConvertPath, u"Convert Path", {u"P", u"TRUE"});
  EXPECT_EQ(Get(u"P"), u"");
}

// In "Win32" mode a path below the system folder names what a 32-bit engine
// reaches there: the file that exists only in the 32-bit system folder is
// found, and its long form names the folder the file system reports, as a
// 32-bit engine's does.
TEST_F(WindowsCommands, ConvertPathFollowsTheBitnessMode) {
  wchar_t buffer[MAX_PATH + 1] = {};
  ASSERT_NE(GetSystemWow64DirectoryW(buffer, MAX_PATH + 1), 0u) << "a 64-bit prefix has a 32-bit system folder";
  const Text wow64 = FromWide(buffer);
  ASSERT_NE(GetSystemDirectoryW(buffer, MAX_PATH + 1), 0u);
  const Text system = FromWide(buffer);
  const Text only32Folder = wow64 + u"\\qvx_commands_ConvertPath32";
  ASSERT_TRUE(CreateDirectoryW(Wide(only32Folder), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  std::ofstream(std::filesystem::path(reinterpret_cast<const wchar_t*>((only32Folder + u"\\Marker.txt").c_str()))) << "x";
  const Text asWritten = system + u"\\qvx_commands_ConvertPath32\\Marker.txt";

  engine.bitnessView.mode = BitnessMode::Win32;
  Set(u"P", asWritten);
  Run(RunConvertPath, u"Convert Path", {u"P", u"FALSE"});
  EXPECT_TRUE(EqualsIgnoreCase(Get(u"P"), only32Folder + u"\\Marker.txt")) << TextToUtf8(Get(u"P"));

  engine.bitnessView.mode = BitnessMode::X64;
  Set(u"P", asWritten);
  Run(RunConvertPath, u"Convert Path", {u"P", u"FALSE"});
  EXPECT_EQ(Get(u"P"), u"");

  DeleteFileW(Wide(only32Folder + u"\\Marker.txt"));
  RemoveDirectoryW(Wide(only32Folder));
}

}  // namespace
}  // namespace quorvex::testing

// The file and folder commands in a real run: a setup inspects a folder tree
// the test made (a file the test holds without sharing, a library with a
// known version), lists it, deletes part of it, and records what it saw; a
// version text that is no version ends the run with a script error.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/e2e/setup_fixture.h"

namespace quorvex::e2e {
namespace {

using Records = std::vector<std::string>;

void WriteFile(const std::wstring& path) { std::ofstream(std::filesystem::path(path), std::ios::binary) << "x"; }

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The library with the file version 1.2.3.4, as a script would name it.
std::wstring VersionLibrary() {
  std::wstring path = QVX_E2E_VERSION_FIXTURE_PATH;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

TEST(FileCommands, ASetupInspectsListsAndDeletesFiles) {
  SetupFolder setup;
  const std::wstring tree = setup.PathOf(L"tree") + L"\\";
  for (const wchar_t* folder : {L"", L"sub\\", L"sub\\deeper\\"}) CreateDirectoryW((tree + folder).c_str(), nullptr);
  for (const wchar_t* file : {L"a b.txt", L"held.txt", L"notes.log", L"sub\\d.txt", L"sub\\deeper\\e.txt"}) {
    WriteFile(tree + file);
  }
  SetFileAttributesW((tree + L"sub\\d.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  const HANDLE held = CreateFileW((tree + L"held.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  const SetupSource source{.script =
                               "Does File/Folder Exist(FILE_THERE, $TREE$a b.txt, TRUE)\n"
                               "Does File/Folder Exist(FOLDER_THERE, $TREE$sub, FALSE)\n"
                               "Does File/Folder Exist(NOT_THERE, $TREE$missing.txt, TRUE)\n"
                               "Is File Locked($TREE$held.txt, HELD)\n"
                               "Is File Locked($TREE$notes.log, FREE)\n"
                               "Get File Version($LIBRARY$, VERSION)\n"
                               "Get File Version($TREE$notes.log, NO_VERSION)\n"
                               "Check File Version(NEWER, $LIBRARY$, FALSE, , 1.2.3)\n"
                               "Check File Version(SAME, $LIBRARY$, FALSE, , 1.2.3.4)\n"
                               "Check Disk Space(NO_SPACE, $TREE$missing\\, TRUE)\n"
                               "Find All Files($TREE$*.txt, TRUE, TRUE, FOUND)\n"
                               "Delete Files Recursive($TREE$sub\\*.*)\n"
                               "Find All Files($TREE$*.*, TRUE, TRUE, LEFT)\n"
                               "Find All Files($TREE$*.none, TRUE, FALSE, NOTHING)\n"
                               "Record(FILE_THERE FOLDER_THERE NOT_THERE HELD FREE VERSION NO_VERSION NEWER SAME "
                               "NO_SPACE FOUND LEFT NOTHING, rec.dll)\n"};
  const SetupRun run = BuildAndRunSilently(setup, source, {L"TREE=" + tree, L"LIBRARY=" + VersionLibrary()});
  CloseHandle(held);
  EXPECT_EQ(run.exitCode, 0u);

  const std::string t = ToUtf8(tree);
  EXPECT_EQ(run.records, (Records{
                             "FILE_THERE=TRUE",
                             "FOLDER_THERE=TRUE",
                             "NOT_THERE=FALSE",
                             "HELD=TRUE",
                             "FREE=FALSE",
                             "VERSION=1.2.3.4",
                             "NO_VERSION=0.0.0.0",
                             "NEWER=TRUE",
                             "SAME=FALSE",
                             "NO_SPACE=0",
                             // The subfolder's own entries first, then the folder's files.
                             "FOUND=" + t + "sub\\deeper\\e.txt|" + t + "sub\\deeper|" + t + "sub\\d.txt|" + t +
                                 "sub|\"" + t + "a b.txt\"|" + t + "held.txt",
                             // The named folder stays, emptied; the rest of the tree is untouched.
                             "LEFT=" + t + "sub|\"" + t + "a b.txt\"|" + t + "held.txt|" + t + "notes.log",
                             "NOTHING=",
                         }));
  EXPECT_TRUE(Exists(tree + L"sub"));
  EXPECT_FALSE(Exists(tree + L"sub\\d.txt"));
}

TEST(FileCommands, AVersionTextThatIsNoVersionEndsTheRun) {
  SetupFolder setup;
  const SetupRun run = BuildAndRunSilently(setup, {.script = "Record(@before, rec.dll)\n"
                                                             "Check File Version(NEWER, $LIBRARY$, FALSE, , 1.x.3)\n"
                                                             "Record(@after, rec.dll)\n"},
                                           {L"LIBRARY=" + VersionLibrary()});
  EXPECT_EQ(run.exitCode, 11u);
  EXPECT_EQ(run.records, Records{"@before"});
}

}  // namespace
}  // namespace quorvex::e2e

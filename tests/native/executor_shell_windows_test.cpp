// "Create Shortcut" read back through the shell's own IShellLinkW, and
// "Create File Type" with its keys under HKEY_CLASSES_ROOT and their undo.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include "engine/comma_text.h"
#include "executor_machine_support.h"
#include "platform/com_scope.h"
#include "tests/support/machine_snapshot.h"
#include "tests/support/registry_test_key.h"
#include "tests/support/temporary_folder.h"

namespace quorvex::testing {
namespace {

struct LinkContents {
  std::wstring target, arguments, description, workingFolder, iconFile;
  int iconIndex = 0;
};

// Loads the .lnk through IPersistFile into a fresh shell link and copies each field out through
// one shared buffer. The checks use EXPECT, so a failed load still returns, with whatever the
// getters give.
LinkContents ReadLink(const Text& path) {
  // COM stays initialised only while the link is read.
  const ComScope com;
  LinkContents contents;
  ComReference<IShellLinkW> link;
  EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.Slot())));
  ComReference<IPersistFile> file;
  EXPECT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.Slot())));
  EXPECT_TRUE(SUCCEEDED(file->Load(Wide(path), STGM_READ)));
  wchar_t buffer[MAX_PATH * 2] = {};
  // SLGP_RAWPATH gives the target as stored, with no expansion of environment variables.
  link->GetPath(buffer, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
  contents.target = buffer;
  link->GetArguments(buffer, MAX_PATH * 2);
  contents.arguments = buffer;
  link->GetDescription(buffer, MAX_PATH * 2);
  contents.description = buffer;
  link->GetWorkingDirectory(buffer, MAX_PATH * 2);
  contents.workingFolder = buffer;
  link->GetIconLocation(buffer, MAX_PATH * 2, &contents.iconIndex);
  contents.iconFile = buffer;
  return contents;
}

TEST(CreateShortcutExecutor, SavesARealShellLink) {
  const test_support::TemporaryFolder scratch(L"QuorvexShortcut");
  const Text folder = scratch.PathText() + u"Menu\\Group";
  const Text program = scratch.PathText() + u"app.exe";
  WriteFileBytes(program, "MZ");
  MachineHost host;
  // The fields are name, description, folder, target, arguments, working folder, icon file, icon
  // index and show mode; show mode 1 must be saved as SW_SHOWMAXIMIZED.
  ASSERT_TRUE(host.Run(u"Create Shortcut", {u"My App", u"Starts it", folder, program, u"--fast", scratch.PathText() + u"work",
                                            program, u"3", u"1"}));
  const Text path = folder + u"\\My App.lnk";
  const LinkContents link = ReadLink(path);
  EXPECT_EQ(link.target, WideCopy(program));
  EXPECT_EQ(link.arguments, L"--fast");
  EXPECT_EQ(link.description, L"Starts it");
  // The working folder is given without a trailing backslash and reads back with one.
  EXPECT_EQ(link.workingFolder, WideCopy(scratch.PathText() + u"work\\"));
  EXPECT_EQ(link.iconFile, WideCopy(program));
  EXPECT_EQ(link.iconIndex, 3);
  // Wine's IShellLinkW reads every show command back as normal; the link's
  // header (ShowCommand at offset 0x3C) holds what was saved.
  const std::string bytes = ReadFileBytes(path);
  // The header must reach the show-command byte before it is indexed.
  ASSERT_GT(bytes.size(), 0x3Cu);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0x3C]), SW_SHOWMAXIMIZED);
  EXPECT_TRUE(host.Logged(u"        < " + path + u" >"));
  EXPECT_EQ(host.progress.back().units, 10240u);

  // The folder was made by a nested "Create Folder"; undo removes both.
  ASSERT_EQ(host.undo.size(), 2u);
  // The second element deletes the shortcut; the first belongs to the nested folder step.
  EXPECT_EQ(host.undo[1].action, UndoAction(DeleteFile{path}));
  host.UndoAll();
  // Menu is gone too, so the folder element removes every level it created, not only Group.
  EXPECT_FALSE(Exists(scratch.PathText() + u"Menu"));
}

// Rollback puts back the bytes of a file that was overwritten, not only the removal of a new one.
TEST(CreateShortcutExecutor, AnExistingShortcutComesBackOnRollback) {
  const test_support::TemporaryFolder scratch(L"QuorvexShortcutExisting");
  const Text path = scratch.PathText() + u"App.lnk";
  WriteFileBytes(path, "the user's own shortcut");
  MachineHost host;
  ASSERT_TRUE(host.Run(u"Create Shortcut",
                       {u"App", u"", scratch.PathText(), u"C:\\windows\\notepad.exe", u"", u"", u"", u"x", u"0"}));
  EXPECT_EQ(ReadLink(path).target, L"C:\\windows\\notepad.exe");
  host.UndoAll();
  EXPECT_EQ(ReadFileBytes(path), "the user's own shortcut");
}

TEST(CreateFileTypeExecutor, WritesTheTypeItsExtensionsAndVerbsAndUndoRemovesThem) {
  const wchar_t* typeName = L"QuorvexTest.Document";
  const wchar_t* extension = L".qvxtestdoc";
  // Both keys are removed from both views however the test ends; the run
  // must find neither, so they are removed again right after their owners
  // create them.
  const test_support::TestRegistryKey typeKey(HKEY_CLASSES_ROOT, typeName);
  const test_support::TestRegistryKey extensionKey(HKEY_CLASSES_ROOT, extension);
  // Removed at once, so the run starts with neither key in either view.
  for (const test_support::TestRegistryKey* key : {&typeKey, &extensionKey}) {
    test_support::RemoveRegistryTree(key->Root(), key->Path(), key->View());
  }
  test_support::SnapshotScope scope;
  scope.AddRegistryTree(HKEY_CLASSES_ROOT, typeName).AddRegistryTree(HKEY_CLASSES_ROOT, extension);
  const test_support::MachineSnapshot before = test_support::MachineSnapshot::Capture(scope);
  // Reads a key's default value, giving "<missing>" when there is none, so an absent key can be
  // compared like text.
  auto defaultValue = [](const std::wstring& key) {
    return test_support::ReadRegistryString(HKEY_CLASSES_ROOT, key, L"").value_or(L"<missing>");
  };
  // Each verb is a comma text of name, arguments, DDE command, application and topic; empty DDE
  // fields make no ddeexec key.
  const Text verbs = EncodeCommaText({EncodeCommaText({u"open", u"\"%1\"", u"", u"", u""}),
                                      EncodeCommaText({u"print", u"/p \"%1\"", u"[print(\"%1\")]", u"App", u"System"})});
  MachineHost host;
  ASSERT_TRUE(host.Run(u"Create File Type", {FromWide(typeName), u"C:\\App\\app.exe", u"App document",
                                             u"C:\\App\\app.exe", u"1", FromWide(extension), verbs}));
  const std::wstring type(typeName);
  EXPECT_EQ(defaultValue(type), L"App document");
  EXPECT_EQ(defaultValue(type + L"\\DefaultIcon"), L"C:\\App\\app.exe,1");
  EXPECT_EQ(defaultValue(extension), type);
  // The command is the quoted program followed by a blank and the verb's arguments.
  EXPECT_EQ(defaultValue(type + L"\\Shell\\open\\Command"), L"\"C:\\App\\app.exe\" \"%1\"");
  EXPECT_EQ(defaultValue(type + L"\\Shell\\open\\ddeexec"), L"<missing>");
  EXPECT_EQ(defaultValue(type + L"\\Shell\\print\\ddeexec"), L"[print(\"%1\")]");
  EXPECT_EQ(defaultValue(type + L"\\Shell\\print\\ddeexec\\application"), L"App");
  EXPECT_EQ(defaultValue(type + L"\\Shell\\print\\ddeexec\\topic"), L"System");
  EXPECT_TRUE(host.Logged(u"        < QuorvexTest.Document: App document/C:\\App\\app.exe >"));

  host.UndoAll();
  EXPECT_EQ(defaultValue(type), L"<missing>");
  EXPECT_EQ(defaultValue(extension), L"<missing>");
  EXPECT_FALSE(test_support::RegistryKeyExists(HKEY_CLASSES_ROOT, typeName));
  // The snapshot matches the one taken before the run, so undo leaves no key or value behind.
  EXPECT_TRUE(test_support::SameMachineState(before, test_support::MachineSnapshot::Capture(scope)));
}

}  // namespace
}  // namespace quorvex::testing

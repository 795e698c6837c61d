// The component model's machine side on the real Windows API (under Wine):
// files written through a temporary file, read, listed and looked for in a
// cached setup, short names and free space; and the two selection commands
// on real files.
#include "components/component_system_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "commands/windows_command_system.h"
#include "components/component_commands.h"
#include "components/component_selections.h"
#include "components/component_space.h"
#include "platform/wide_text.h"
#include "tests/commands/command_test_support.h"
#include "tests/support/temporary_folder.h"

namespace quorvex::testing {
namespace {

using test_support::TemporaryFolder;

// Writes raw bytes in binary mode without going through the system under test, so fixtures exist
// no matter how WriteFile behaves.
void WriteBytes(const Text& path, const std::string& bytes) {
  std::ofstream(std::filesystem::path(WideCopy(path)), std::ios::binary) << bytes;
}

TEST(WindowsComponentSystem, WritesReplaceAndReadsTellMissingFromUnreadable) {
  const TemporaryFolder folder(L"QuorvexComponentFiles");
  const Text file = folder.PathText() + u"choice.dat";
  ComponentSystem& system = WindowsComponentSystem();

  // A missing file and a file inside a missing folder both read as Missing, not Unreadable.
  EXPECT_EQ(system.ReadFile(file).state, ComponentFileRead::State::Missing);
  EXPECT_EQ(system.ReadFile(folder.PathText() + u"no folder\\x.dat").state, ComponentFileRead::State::Missing);
  // WriteFile gives no value on success and a reason text on failure.
  EXPECT_FALSE(system.WriteFile(file, "first, longer content"));
  // The shorter second write must replace the whole file; the read below shows nothing of the
  // longer first content is left.
  EXPECT_FALSE(system.WriteFile(file, "second"));
  const ComponentFileRead read = system.ReadFile(file);
  EXPECT_EQ(read.state, ComponentFileRead::State::Read);
  EXPECT_EQ(read.bytes, "second");
  EXPECT_TRUE(system.FileExists(file));
  EXPECT_FALSE(system.FolderExists(file));
  EXPECT_TRUE(system.FolderExists(folder.PathText()));
  EXPECT_FALSE(system.FileExists(folder.PathText()));

  // Held open by another writer that shares nothing.
  const HANDLE held = CreateFileW(Wide(file), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Share mode 0 keeps this handle exclusive, so both the read and the write below are refused
  // while it is open.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const ComponentFileRead locked = system.ReadFile(file);
  const std::optional<Text> refused = system.WriteFile(file, "third");
  // The handle is closed before any ASSERT can return early, so a failing check cannot leave the
  // file locked while the temporary folder is removed.
  CloseHandle(held);
  EXPECT_EQ(locked.state, ComponentFileRead::State::Unreadable);
  EXPECT_FALSE(locked.reason.empty());
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->empty());
  // The refused write left the earlier content in place.
  EXPECT_EQ(system.ReadFile(file).bytes, "second");

  // Writing into a folder that does not exist also gives a reason instead of creating the folder.
  const std::optional<Text> noFolder = system.WriteFile(folder.PathText() + u"no folder\\x.dat", "x");
  ASSERT_TRUE(noFolder);
}

TEST(WindowsComponentSystem, FindsTheSelectionFileOfACachedSetup) {
  const TemporaryFolder folder(L"QuorvexCachedSetup");
  const Text base = folder.PathText();
  ComponentSystem& system = WindowsComponentSystem();
  // A folder whose name matches the pattern checks that ListFiles returns files only.
  CreateDirectoryW(Wide(base + u"folder.dat"), nullptr);
  for (const TextView name : {u"other.dat", u"other.exe", u"setup.dat", u"setup.exe", u"setup.res", u"setup.par",
                              u"setup.data", u"setup.data.exe"}) {
    WriteBytes(base + Text(name), "x");
  }
  // The result is sorted so the checks do not depend on the order the listing comes back in.
  std::vector<Text> listed = system.ListFiles(base, u"*.dat");
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed.front(), u"other.dat");
  EXPECT_TRUE(std::find(listed.begin(), listed.end(), u"folder.dat") == listed.end());

  // Without qvx.lib in the folder, no cached setup is reported even though setup.dat exists.
  EXPECT_EQ(FindCachedSetup(system, base), u"");  // no qvx.lib
  WriteBytes(base + u"qvx.lib", "x");
  // The folder is passed as FromWide(folder.Path()) here, yet the result is still built on
  // PathText() and points at setup.dat.
  EXPECT_EQ(FindCachedSetup(system, FromWide(folder.Path())), base + u"setup.dat");
}

TEST(WindowsComponentSystem, ShortNamesAndFreeSpace) {
  // The folder name holds spaces, so it has a long form for ShortPathName to work on.
  const TemporaryFolder folder(L"QuorvexComponent Space Folder");
  ComponentSystem& system = WindowsComponentSystem();
  EXPECT_FALSE(system.ShortPathName(folder.PathText()).empty());
  // A path that does not exist gives an empty short name.
  EXPECT_EQ(system.ShortPathName(folder.PathText() + u"missing\\"), u"");

  const std::optional<int64_t> free = system.FreeBytes(VolumeRootOf(folder.PathText()));
  ASSERT_TRUE(free);
  EXPECT_GT(*free, 0);
  // Searches down from Z for a letter whose bit is clear in the GetLogicalDrives mask; bit n
  // stands for drive 'A' + n, so Z is bit 25.
  const DWORD drives = GetLogicalDrives();
  char16_t unused = u'Z';
  while (unused > u'D' && (drives & (1u << (unused - u'A'))) != 0) --unused;
  // The test needs a free letter above D; on a machine with every such letter in use it stops
  // here.
  ASSERT_GT(unused, u'D');
  EXPECT_FALSE(system.FreeBytes(Text(1, unused) + u":\\"));
}

// The commands on real files: what "Save Feature Selections" writes (the
// exact start of the file), and "Load Feature Selections" reading it back.
class FeatureSelectionFiles : public CommandTest {
 protected:
  // Resets the shared component model and provides the Windows-backed command and component
  // systems to the engine, so the commands below act on real files.
  void SetUp() override {
    CommandTest::SetUp();
    Components() = ComponentModel{};
    engine.services.Provide<CommandSystem>(&WindowsCommandSystem());
    engine.services.Provide<ComponentSystem>(&WindowsComponentSystem());
  }
  void TearDown() override {
    // The model is reset before the base teardown, so the next test does not see this one's
    // components.
    Components() = ComponentModel{};
    CommandTest::TearDown();
  }
};

TEST_F(FeatureSelectionFiles, SaveAndLoadOnDisk) {
  const TemporaryFolder folder(L"QuorvexFeatureSelections");
  const Text file = folder.PathText() + u"choice.dat";
  ComponentModel& model = Components();
  model.DefineComponent(u"Tools", u"", true);
  model.SetComponentSpace(u"Tools", 77);
  // The non-ASCII Ä checks that TARGETDIR is written as its UTF-8 bytes, which appear as \xC3\x84
  // in the expected text below.
  Set(u"TARGETDIR", u"C:\\Apps\\Ä\\");
  Set(u"ALLUSERS", u"TRUE");
  Set(u"STARTMENU", u"Apps");
  Run(RunSaveFeatureSelections, u"Save Feature Selections", {file});

  std::ifstream stream(std::filesystem::path(WideCopy(file)), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  // The expected start is a UTF-8 byte-order mark followed by CRLF-separated lines, holding
  // Tools's name, its size 77 and the three variables' values.
  const std::string lists =
      "\xEF\xBB\xBF" "Tools\r\n$\r\nTRUE\r\n$\r\n$\r\n$\r\n$\r\nTools\r\n77\r\n$\r\nC:\\Apps\\\xC3\x84\\\r\nTRUE\r\nApps\r\n\r\n";
  // Only this prefix is compared, so nothing written after it is fixed by the test.
  EXPECT_EQ(bytes.substr(0, lists.size()), lists);

  // Tools is unselected and TARGETDIR changed after saving, so the load is seen to restore both.
  model.SetComponentState(u"Tools", false);
  Set(u"TARGETDIR", u"D:\\");
  Run(RunLoadFeatureSelections, u"Load Feature Selections", {file});
  EXPECT_TRUE(model.IsComponentSelected(u"Tools"));
  EXPECT_EQ(Get(u"TARGETDIR"), u"C:\\Apps\\Ä\\");
}

}  // namespace
}  // namespace quorvex::testing

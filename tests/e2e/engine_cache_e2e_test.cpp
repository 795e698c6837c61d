// The whole life of an installed product, every step a real engine
// process: a silent first installation without one component, the engine
// cache and the uninstall entry it leaves, a run that finds the
// installation (maintenance, the earlier selection, the installed total),
// a modify that adds the other component, a repair, and the removal through
// the uninstall entry's own command line, after which the machine is as it
// was. Also per user (HKEY_CURRENT_USER and the local application-data
// folder), with the cache moved by OVERRIDECACHE, and a second revision
// installed over the first.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/e2e/script_text.h"
#include "tests/e2e/setup_fixture.h"
#include "tests/support/machine_snapshot.h"
#include "tests/support/registry_test_key.h"
#include "tests/support/saved_registry_value.h"

namespace quorvex::e2e {
namespace {

using Records = std::vector<std::string>;
using test_support::RegistryViews;

// The same code as kProductCodeW; both must stay equal, since the tests compare recorded text with
// wide paths built from either.
constexpr char kProductCode[] = "{7E2A91C4-3B5D-4F68-9A1E-2C4D6F8A0B13}";
constexpr wchar_t kProductCodeW[] = L"{7E2A91C4-3B5D-4F68-9A1E-2C4D6F8A0B13}";
constexpr char kTitle[] = "Quorvex Whole Life";
constexpr wchar_t kUninstallEntry[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvex Whole Life";
// The uninstall key named by the product code, besides the one named by the title.
constexpr wchar_t kProductEntry[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{7E2A91C4-3B5D-4F68-9A1E-2C4D6F8A0B13}";
constexpr wchar_t kIdentEntry[] = L"SOFTWARE\\Tellamor\\Quorvex\\Ident.Cache\\{7E2A91C4-3B5D-4F68-9A1E-2C4D6F8A0B13}";
constexpr wchar_t kProductKey[] = L"Software\\QuorvexE2E\\WholeLife";
constexpr wchar_t kEnvironmentName[] = L"QVX_E2E_WHOLE_LIFE";
// The engine writes the 32-bit registry view, so every read and delete here uses it, and so does
// the /reg:32 of reg query.
constexpr REGSAM kEngineView = KEY_WOW64_32KEY;

// These sizes feed SPACE: 22 + 15 = 37 bytes for Core and 11 for Extras.
const std::string kNotes = "notes of the product\r\n";
const std::string kReadme = "read me first\r\n";
const std::string kTemplates = "templates\r\n";

// Two components: Core (two files, two registry values, a shortcut and an
// environment variable) and Extras (a file in a sub-folder and a value).
// WITHOUT and WITH on the command line deselect and select a component;
// REMOVE=TRUE uninstalls. Each run records what the bootstrap step found.
SetupSource ProductSource(const std::string& settings = "") {
  SetupSource source;
  source.productCode = kProductCode;
  source.title = kTitle;
  source.setupKeys = "";
  // The [settings] section is added only when settings are passed, as the second-revision test
  // does.
  source.otherSections = "[publisher]\npublisher = Quorvex Tests\nversion = 3.7.1\n\n[components]\nCore\nExtras\n\n" +
                         (settings.empty() ? std::string() : "[settings]\n" + settings + "\n");
  source.files = {{"core\\notes.txt", kNotes},
                  {"core\\readme.txt", kReadme},
                  {"extras\\templates.txt", kTemplates}};
  // A REMOVE run applies the removal and exits before any component is looked at. Every other run
  // records the bootstrap variables, installs the selected components' items, applies them, and
  // records RESULT and ENGINECACHE.
  source.script =
      "Set Variable(NATIVE_ENGINE, TRUE)\n"
      "Set Variable(DELAYUNTIL_APPLYCHANGES, TRUE)\n"
      "Set Variable(NATIVE_OVERWRITE, TRUE)\n"
      "Define Component(Core, TRUE, Program)\n"
      "Define Component(Extras, TRUE, Templates)\n"
      "If(REMOVE, 4, TRUE, FALSE)\n"
      "  Apply Changes(, RESULT, FALSE, TRUE)\n"
      "  Terminate with Exit Code(0)\n"
      "End\n"
      "If(WITHOUT, 5, , FALSE)\n"
      "  Set Component State($WITHOUT$, FALSE)\n"
      "End\n"
      "If(WITH, 5, , FALSE)\n"
      "  Set Component State($WITH$, TRUE)\n"
      "End\n"
      "Get Component State(Core, CORE)\n"
      "Get Component State(Extras, EXTRAS)\n"
      "Get Component Space(, SPACE)\n"
      "Record(MAINTENANCE NEWINSTANCE RECOMMENDEDUPGRADE NATIVE_OLDLOG CORE EXTRAS SPACE, rec.dll)\n"
      "If(CORE, 4, TRUE, FALSE)\n"
      "  Install Files(*, , $TARGETDIR$, FALSE, FALSE, FALSE, FALSE, , FALSE, FALSE, FALSE, FALSE) {\n"
      "    from core\n"
      "    component Core\n"
      "    file notes.txt\n"
      "    file readme.txt\n"
      "  }\n"
      "  Write Registry(0, 4, \"Software\\QuorvexE2E\\WholeLife\", Folder, $TARGETDIR$, TRUE, FALSE)\n"
      "  Write Registry(0, 4, \"Software\\QuorvexE2E\\WholeLife\", Version, $VERSION$, TRUE, FALSE)\n"
      "  Create Shortcut($TARGETDIR$notes.txt|FALSE, Notes, $TARGETDIR$|FALSE, The notes, , , , , )\n"
      "  Set Environment(QVX_E2E_WHOLE_LIFE, $TARGETDIR$, 0, 2, TRUE, FALSE)\n"
      "End\n"
      "If(EXTRAS, 4, TRUE, FALSE)\n"
      "  Install Files(*, , $TARGETDIR$Extras, FALSE, FALSE, FALSE, FALSE, , FALSE, FALSE, FALSE, FALSE) {\n"
      "    from extras\n"
      "    component Extras\n"
      "    file templates.txt\n"
      "  }\n"
      "  Write Registry(0, 4, \"Software\\QuorvexE2E\\WholeLife\\Extras\", Templates, yes, TRUE, FALSE)\n"
      "End\n"
      "Apply Changes(, RESULT, TRUE, FALSE)\n"
      "Record(RESULT ENGINECACHE, rec.dll)\n";
  return source;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadBytes(const std::wstring& path) {
  std::ifstream stream(std::filesystem::path(path), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

std::wstring SystemFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  // If the call fails, the buffer stays empty and callers compare against an empty folder.
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// The value a record line gives, "" when the run did not record it.
std::string Recorded(const SetupRun& run, const std::string& name) {
  for (const std::string& line : run.records) {
    // The first matching line wins. Matching on "name=" keeps CORE from matching a longer name
    // that starts with CORE.
    if (line.starts_with(name + "=")) return line.substr(name.size() + 1);
  }
  return "";
}

// The names of the files in folder.
std::set<std::wstring> FileNames(const std::wstring& folder) {
  std::set<std::wstring> names;
  std::error_code error;
  // With the error_code overload, a missing folder gives an empty set instead of throwing.
  // Sub-folders are not counted.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file()) names.insert(entry.path().filename().wstring());
  }
  return names;
}

// What `reg query` prints for a key, through the command processor.
std::string RegQuery(const std::wstring& key, const std::wstring& outputFile) {
  // Runs through cmd.exe so the redirection to outputFile works. /reg:32 reads the view the engine
  // writes.
  const std::wstring commandLine = L"cmd.exe /c reg query \"" + key + L"\" /reg:32 > \"" + outputFile + L"\"";
  const test_support::ProcessRun run = test_support::RunProcess(commandLine, L"");
  EXPECT_TRUE(run.finished);
  return ReadBytes(outputFile);
}

// SetUp and TearDown both clean, so leftovers from a test that stopped half-way do not reach the
// next one.
class EngineCacheE2e : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }

  // Nothing of the product is left from a run that failed half-way.
  void Clean() {
    for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      test_support::RemoveRegistryTree(root, kProductKey, kEngineView);
      test_support::RemoveRegistryTree(root, kUninstallEntry, kEngineView);
      test_support::RemoveRegistryTree(root, kProductEntry, kEngineView);
      test_support::RemoveRegistryTree(root, kIdentEntry, kEngineView);
    }
    // The engine's own keys go with the last product in them; the system's
    // uninstall key is there on every machine.
    for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      // RegDeleteKeyExW removes only keys without sub-keys, so going from deepest to shallowest
      // drops each engine key only when nothing else is left in it.
      for (const wchar_t* key : {L"SOFTWARE\\Tellamor\\Quorvex\\Ident.Cache", L"SOFTWARE\\Tellamor\\Quorvex",
                                 L"SOFTWARE\\Tellamor"}) {
        RegDeleteKeyExW(root, key, kEngineView, 0);
      }
      // Made to exist in both roots, so the snapshot before a test and the one after a removal see
      // the same key.
      test_support::CreateRegistryKey(root, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", kEngineView);
    }
    HKEY environment = nullptr;
    // The environment variable is set per user, so only HKEY_CURRENT_USER's Environment is
    // cleaned.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Environment", 0, KEY_SET_VALUE, &environment) == ERROR_SUCCESS) {
      RegDeleteValueW(environment, kEnvironmentName);
      RegCloseKey(environment);
    }
  }

  // Ends in a backslash, as the recorded TARGETDIR and the registry Folder value do.
  std::wstring Target() const { return setup.PathOf(L"target\\"); }

  // The registry and folders the product touches, the cache roots aside.
  test_support::SnapshotScope ProductScope() const {
    test_support::SnapshotScope scope;
    for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      // Both views are captured, so a write to the view the engine does not use also shows as a
      // difference.
      scope.AddRegistryTree(root, L"Software\\QuorvexE2E", RegistryViews::Both);
      scope.AddRegistryTree(root, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", RegistryViews::Both);
      scope.AddRegistryTree(root, L"SOFTWARE\\Tellamor\\Quorvex", RegistryViews::Both);
    }
    scope.AddRegistryTree(HKEY_CURRENT_USER, L"Environment", RegistryViews::Only64);
    scope.AddFolderTree(setup.PathOf(L"target"));
    return scope;
  }

  // Each test builds this setup before running it.
  SetupFolder setup;
};

TEST_F(EngineCacheE2e, AProductIsInstalledFoundModifiedRepairedAndRemovedThroughItsUninstallEntry) {
  // The baseline is captured before the build, so it holds nothing of the product.
  const test_support::SnapshotScope scope = ProductScope();
  const test_support::MachineSnapshot before = test_support::MachineSnapshot::Capture(scope);
  ASSERT_TRUE(setup.Build(ProductSource()));

  // 2. First installation, silent, without Extras.
  const SetupRun install = setup.Run({L"/s", L"WITHOUT=Extras", L"TARGETDIR=" + Target()});
  EXPECT_EQ(install.exitCode, 0u);
  // ENGINECACHE is compared with the run's own value, so this line checks only its presence and
  // position. SPACE is Core's 37 bytes, because Extras is left out.
  EXPECT_EQ(install.records, (Records{"MAINTENANCE=FALSE", "NEWINSTANCE=FALSE", "RECOMMENDEDUPGRADE=FALSE",
                                      "NATIVE_OLDLOG=", "CORE=TRUE", "EXTRAS=FALSE",
                                      "SPACE=" + std::to_string(kNotes.size() + kReadme.size()), "RESULT=COMPLETE",
                                      "ENGINECACHE=" + Recorded(install, "ENGINECACHE")}));
  EXPECT_EQ(ReadBytes(Target() + L"notes.txt"), kNotes);
  EXPECT_TRUE(Exists(Target() + L"Notes.lnk"));
  EXPECT_FALSE(Exists(Target() + L"Extras"));
  EXPECT_EQ(test_support::ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, L"Folder", kEngineView), Target());
  EXPECT_FALSE(test_support::RegistryKeyExists(HKEY_LOCAL_MACHINE, std::wstring(kProductKey) + L"\\Extras", kEngineView));

  // The cache folder of this revision in the common application-data folder.
  const std::wstring cache = FromUtf8(Recorded(install, "ENGINECACHE"));
  // The cache path ends in the 38-character braced revision code plus a backslash, 39 characters
  // in all. The guard keeps the substr below from wrapping.
  ASSERT_GT(cache.size(), 39u);
  const std::wstring cacheRoot = cache.substr(0, cache.size() - 39);
  EXPECT_EQ(cacheRoot, SystemFolder(CSIDL_COMMON_APPDATA) + L"\\");
  const std::set<std::wstring> cached = FileNames(cache);
  // The cached copy must include the identity file instance.dat and the element log named after
  // the product code.
  for (const std::wstring& name : std::vector<std::wstring>{L"e2e.exe", L"e2e.res", L"qvx.lib", L"e2e.dat", L"e2e.par",
                                                             L"e2e.lnk", L"instance.dat",
                                                             std::wstring(kProductCodeW) + L".native.elements.log"}) {
    EXPECT_TRUE(cached.contains(name)) << ToUtf8(name);
  }

  // The uninstall entry as the system's tools see it.
  const std::string query = RegQuery(L"HKLM\\" + std::wstring(kUninstallEntry), setup.PathOf(L"query.txt"));
  const std::string cachedSetup = ToUtf8(cache) + "e2e.exe";
  // reg query prints each value as name, type and data, separated by four blanks. UninstallString
  // quotes the cached setup and adds REMOVE=TRUE MODIFY=FALSE, while ModifyPath and DisplayIcon
  // are unquoted. For 37 bytes of files, EstimatedSize shows 0x1.
  for (const std::string& line :
       {"DisplayName    REG_SZ    " + std::string(kTitle),
        "UninstallString    REG_SZ    \"" + cachedSetup + "\" REMOVE=TRUE MODIFY=FALSE",
        "ModifyPath    REG_SZ    " + cachedSetup, "DisplayIcon    REG_SZ    " + cachedSetup,
        std::string("Publisher    REG_SZ    Quorvex Tests"), std::string("DisplayVersion    REG_SZ    3.7.1"),
        std::string("VersionMajor    REG_DWORD    0x3"), std::string("VersionMinor    REG_DWORD    0x7"),
        "InstallLocation    REG_SZ    " + ToUtf8(Target()), std::string("EstimatedSize    REG_DWORD    0x1"),
        std::string("NoModify    REG_DWORD    0x0"), std::string("NoRepair    REG_DWORD    0x1")}) {
    EXPECT_NE(query.find(line), std::string::npos) << line << "\n" << query;
  }
  // The entry under the product code holds only the quoted cached setup, with no arguments.
  EXPECT_EQ(test_support::ReadRegistryString(HKEY_LOCAL_MACHINE, kProductEntry, L"UninstallString", kEngineView),
            L"\"" + cache + L"e2e.exe\"");
  // The empty value name reads the key's default value, which leads from the product code to the
  // cache.
  EXPECT_EQ(test_support::ReadRegistryString(HKEY_LOCAL_MACHINE, kIdentEntry, L"", kEngineView), cache);

  // 3. Run again from its original place: the installation is found with
  // its selection, and nothing more needs space.
  const SetupRun again = setup.Run({L"/s"});
  // NEWINSTANCE turns TRUE and SPACE is 0, because Core is already installed and Extras stays off.
  EXPECT_EQ(again.records, (Records{"MAINTENANCE=TRUE", "NEWINSTANCE=TRUE", "RECOMMENDEDUPGRADE=FALSE",
                                    "NATIVE_OLDLOG=", "CORE=TRUE",
                                    "EXTRAS=FALSE", "SPACE=0", "RESULT=COMPLETE", "ENGINECACHE=" + ToUtf8(cache)}));

  // 4. Modify: Extras is added, Core stays as it was.
  const test_support::MachineSnapshot installed = test_support::MachineSnapshot::Capture(scope);
  const SetupRun modify = setup.Run({L"/s", L"WITH=Extras"});
  EXPECT_EQ(Recorded(modify, "EXTRAS"), "TRUE");
  EXPECT_EQ(Recorded(modify, "SPACE"), std::to_string(kTemplates.size()));
  const test_support::SnapshotDifference added =
      test_support::Compare(installed, test_support::MachineSnapshot::Capture(scope));
  // Nothing may go away, and only the two items named below may change; additions are checked
  // through the file and value read afterwards.
  EXPECT_TRUE(added.removed.empty()) << added.Describe();
  // The size in the uninstall entry grows; the shortcut is made again.
  for (const auto& change : added.changed) {
    EXPECT_TRUE(change.location.ends_with("EstimatedSize") || change.location.ends_with("Notes.lnk"))
        << added.Describe();
  }
  EXPECT_EQ(ReadBytes(Target() + L"Extras\\templates.txt"), kTemplates);
  EXPECT_EQ(test_support::ReadRegistryString(HKEY_LOCAL_MACHINE, std::wstring(kProductKey) + L"\\Extras", L"Templates",
                                             kEngineView),
            L"yes");

  // 5. Repair: a deleted file comes back.
  ASSERT_TRUE(DeleteFileW((Target() + L"notes.txt").c_str()));
  const SetupRun repair = setup.Run({L"/s", L"REPAIR=TRUE"});
  EXPECT_EQ(Recorded(repair, "RESULT"), "COMPLETE");
  // The deleted file comes back with its original bytes.
  EXPECT_EQ(ReadBytes(Target() + L"notes.txt"), kNotes);

  // 6. Remove through the uninstall entry's command line, silently. The
  // cached setup runs from the cache, so what it holds open there (itself,
  // the archive library) goes at the next restart, moved aside.
  const test_support::SavedRegistryValue pending(HKEY_LOCAL_MACHINE,
                                                 L"System\\CurrentControlSet\\Control\\Session Manager", 0,
                                                 L"PendingFileRenameOperations");
  // value_or("") turns a missing entry into an empty command line, so the run fails instead of
  // this line throwing.
  const std::wstring command =
      test_support::ReadRegistryString(HKEY_LOCAL_MACHINE, kUninstallEntry, L"UninstallString", kEngineView)
          .value_or(L"");
  std::wstring aside;
  // Finds the first "~N" beside the cache root that does not exist yet. This has to happen before
  // the removal, because afterwards the folder the engine moves files into exists. With ~0 free,
  // aside is the common application-data folder plus "~0".
  for (int number = 0; aside.empty(); ++number) {
    if (!Exists(cacheRoot + L"~" + std::to_wstring(number))) aside = cacheRoot + L"~" + std::to_wstring(number);
  }
  // " /s" goes after REMOVE=TRUE MODIFY=FALSE from the stored command line.
  const SetupRun remove = setup.RunCommandLine(command + L" /s");
  EXPECT_TRUE(remove.finished);
  EXPECT_EQ(remove.exitCode, 0u);
  const test_support::SnapshotDifference left =
      test_support::Compare(before, test_support::MachineSnapshot::Capture(scope));
  // An empty difference means that everything in the scope is as it was before the build.
  EXPECT_TRUE(left.Empty()) << left.Describe();
  EXPECT_FALSE(Exists(cache));

  const auto scheduled =
      test_support::ReadRegistryValue(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager",
                                      L"PendingFileRenameOperations");
  ASSERT_TRUE(scheduled.has_value());
  // The value is read as raw bytes. Dividing by sizeof(wchar_t) turns them into the wide strings
  // of the list, nulls included.
  const std::wstring operations(reinterpret_cast<const wchar_t*>(scheduled->data.data()),
                                scheduled->data.size() / sizeof(wchar_t));
  // Every file still in the aside folder must be scheduled by its full path.
  for (const std::wstring& name : FileNames(aside)) {
    EXPECT_NE(operations.find(aside + L"\\" + name), std::wstring::npos) << ToUtf8(name);
  }
  // The folder path followed by a null marks an entry that ends there, so the folder itself is
  // scheduled and not only the files inside it.
  EXPECT_NE(operations.find(aside + std::wstring(1, L'\0')), std::wstring::npos);
  // The aside folder is removed now, so later runs do not see it.
  std::filesystem::remove_all(aside);
}

TEST_F(EngineCacheE2e, APerUserProductIsRegisteredForTheUserAndRemovedWithItsWholeCache) {
  const test_support::SnapshotScope scope = ProductScope();
  const test_support::MachineSnapshot before = test_support::MachineSnapshot::Capture(scope);
  ASSERT_TRUE(setup.Build(ProductSource()));

  // ALLUSERS=FALSE makes this a per-user installation.
  const SetupRun install = setup.Run({L"/s", L"ALLUSERS=FALSE", L"TARGETDIR=" + Target()});
  EXPECT_EQ(Recorded(install, "RESULT"), "COMPLETE");
  const std::wstring cache = FromUtf8(Recorded(install, "ENGINECACHE"));
  EXPECT_TRUE(cache.starts_with(SystemFolder(CSIDL_LOCAL_APPDATA) + L"\\{")) << ToUtf8(cache);
  EXPECT_TRUE(Exists(cache + L"e2e.exe"));
  EXPECT_TRUE(Exists(cache + std::wstring(kProductCodeW) + L".native.elements.log"));
  EXPECT_EQ(test_support::ReadRegistryString(HKEY_CURRENT_USER, kUninstallEntry, L"ModifyPath", kEngineView),
            cache + L"e2e.exe");
  EXPECT_EQ(test_support::ReadRegistryString(HKEY_CURRENT_USER, kIdentEntry, L"", kEngineView), cache);
  // A per-user installation leaves no uninstall entry under HKEY_LOCAL_MACHINE.
  EXPECT_FALSE(test_support::RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry, kEngineView));
  EXPECT_EQ(test_support::ReadRegistryString(HKEY_CURRENT_USER, kProductKey, L"Folder", kEngineView), Target());

  const SetupRun again = setup.Run({L"/s"});
  EXPECT_EQ(Recorded(again, "MAINTENANCE"), "TRUE");
  EXPECT_EQ(Recorded(again, "ENGINECACHE"), ToUtf8(cache));

  // Removed from the original place, nothing of the cache is in use.
  const SetupRun remove = setup.Run({L"/s", L"REMOVE=TRUE", L"MODIFY=FALSE"});
  EXPECT_EQ(remove.exitCode, 0u);
  const test_support::SnapshotDifference left =
      test_support::Compare(before, test_support::MachineSnapshot::Capture(scope));
  EXPECT_TRUE(left.Empty()) << left.Describe();
  EXPECT_FALSE(Exists(cache));
  // No "~0" folder was needed in the local application-data folder.
  EXPECT_FALSE(Exists(SystemFolder(CSIDL_LOCAL_APPDATA) + L"\\~0"));
}

TEST_F(EngineCacheE2e, ACacheFileHeldOpenIsMovedAsideAndDeletedAtRestart) {
  ASSERT_TRUE(setup.Build(ProductSource()));
  const SetupRun install = setup.Run({L"/s", L"TARGETDIR=" + Target()});
  const std::wstring cache = FromUtf8(Recorded(install, "ENGINECACHE"));
  ASSERT_TRUE(Exists(cache + L"e2e.res"));
  const test_support::SavedRegistryValue pending(HKEY_LOCAL_MACHINE,
                                                 L"System\\CurrentControlSet\\Control\\Session Manager", 0,
                                                 L"PendingFileRenameOperations");
  const std::wstring root = cache.substr(0, cache.size() - 39);
  std::wstring aside;
  {
    // Another program reads the cached resource archive and shares no deletion.
    const HANDLE held = CreateFileW((cache + L"e2e.res").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Predicted while the file is held and before the removal, for the same reason as in the
    // whole-life test.
    for (int number = 0; aside.empty(); ++number) {
      if (!Exists(root + L"~" + std::to_wstring(number))) aside = root + L"~" + std::to_wstring(number);
    }
    const SetupRun remove = setup.Run({L"/s", L"REMOVE=TRUE", L"MODIFY=FALSE"});
    EXPECT_EQ(remove.exitCode, 0u);
    CloseHandle(held);
  }
  // What is left, moved aside where the system allows it, goes at restart.
  const std::wstring left = Exists(aside) ? aside : cache.substr(0, cache.size() - 1);
  // The target goes even though part of the cache could not.
  EXPECT_FALSE(Exists(Target()));
  const auto scheduled =
      test_support::ReadRegistryValue(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager",
                                      L"PendingFileRenameOperations");
  ASSERT_TRUE(scheduled.has_value());
  const std::wstring operations(reinterpret_cast<const wchar_t*>(scheduled->data.data()),
                                scheduled->data.size() / sizeof(wchar_t));
  EXPECT_NE(operations.find(left + L"\\e2e.res"), std::wstring::npos) << ToUtf8(left);
  EXPECT_NE(operations.find(left + std::wstring(1, L'\0')), std::wstring::npos);
  EXPECT_FALSE(test_support::RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry, kEngineView));
  std::filesystem::remove_all(left);
}

TEST_F(EngineCacheE2e, ACacheOverrideMovesTheNextInstallationsCacheAndKeepsTheOldOne) {
  ASSERT_TRUE(setup.Build(ProductSource()));
  const SetupRun install = setup.Run({L"/s", L"TARGETDIR=" + Target()});
  const std::wstring oldCache = FromUtf8(Recorded(install, "ENGINECACHE"));
  ASSERT_TRUE(Exists(oldCache + L"e2e.exe"));

  const std::wstring moved = setup.PathOf(L"moved\\cache\\");
  // The override is passed without its trailing backslash. The engine adds one, so newCache is
  // moved plus the same 39-character revision folder.
  const SetupRun overridden = setup.Run({L"/s", L"OVERRIDECACHE=" + moved.substr(0, moved.size() - 1)});
  const std::wstring newCache = FromUtf8(Recorded(overridden, "ENGINECACHE"));
  EXPECT_EQ(newCache, moved + oldCache.substr(oldCache.size() - 39));
  EXPECT_EQ(Recorded(overridden, "RESULT"), "COMPLETE");
  EXPECT_TRUE(Exists(newCache + L"e2e.exe"));
  EXPECT_TRUE(Exists(oldCache + L"e2e.exe")) << "the earlier cache must stay";
  // Ident.Cache now points at the moved cache.
  EXPECT_EQ(test_support::ReadRegistryString(HKEY_LOCAL_MACHINE, kIdentEntry, L"", kEngineView), newCache);

  // Without the override, the Ident.Cache entry leads to the moved cache.
  const SetupRun later = setup.Run({L"/s"});
  EXPECT_EQ(Recorded(later, "MAINTENANCE"), "TRUE");
  EXPECT_EQ(Recorded(later, "ENGINECACHE"), ToUtf8(newCache));

  const SetupRun remove = setup.Run({L"/s", L"REMOVE=TRUE", L"MODIFY=FALSE"});
  EXPECT_FALSE(Exists(newCache));
  // Removing the product leaves the earlier cache behind, so the test deletes it.
  std::filesystem::remove_all(oldCache);
}

TEST_F(EngineCacheE2e, AnUninstallThatSavesDataKeepsTheCacheAndDropsTheRegistration) {
  ASSERT_TRUE(setup.Build(ProductSource()));
  const SetupRun install = setup.Run({L"/s", L"TARGETDIR=" + Target()});
  const std::wstring cache = FromUtf8(Recorded(install, "ENGINECACHE"));
  // With SAVEDATA=TRUE the product goes, but the cache and its element log stay.
  setup.Run({L"/s", L"REMOVE=TRUE", L"MODIFY=FALSE", L"SAVEDATA=TRUE"});
  EXPECT_FALSE(Exists(Target()));
  EXPECT_TRUE(Exists(cache + L"e2e.exe"));
  EXPECT_TRUE(Exists(cache + std::wstring(kProductCodeW) + L".native.elements.log"));
  for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    EXPECT_FALSE(test_support::RegistryKeyExists(root, kUninstallEntry, kEngineView));
    EXPECT_FALSE(test_support::RegistryKeyExists(root, kIdentEntry, kEngineView));
  }
  // Nothing registered refers to this cache any more, so the test removes it.
  std::filesystem::remove_all(cache);
}

TEST_F(EngineCacheE2e, EveryRunKeepsItsPersistedVariablesInTheCachedSelection) {
  SetupSource source;
  source.productCode = kProductCode;
  source.title = kTitle;
  source.script =
      "Set Variable(NATIVE_ENGINE, TRUE)\n"
      "If(REMOVE, 4, TRUE, FALSE)\n"
      "  Apply Changes(, RESULT, FALSE, TRUE)\n"
      "  Terminate with Exit Code(0)\n"
      "End\n"
      "If(NOTE, 5, , TRUE)\n"
      "  Set Variable(NOTE, none)\n"
      "End\n"
      "Record(MAINTENANCE NOTE, rec.dll)\n"
      "If(NOTE_SET, 5, , FALSE)\n"
      "  Set Variable(NOTE$ZARP$ZARP$TRUE, $NOTE_SET$)\n"
      "End\n"
      "If(APPLY, 5, , FALSE)\n"
      "  Apply Changes(, RESULT, TRUE, FALSE)\n"
      "End\n";
  ASSERT_TRUE(setup.Build(source));
  // The installation writes the selection in full; a later run that changes
  // nothing on the machine updates its persisted variables at its end.
  EXPECT_EQ(setup.Run({L"/s", L"APPLY=TRUE", L"NOTE_SET=first"}).records, (Records{"MAINTENANCE=FALSE", "NOTE=none"}));
  EXPECT_EQ(setup.Run({L"/s", L"NOTE_SET=second"}).records, (Records{"MAINTENANCE=TRUE", "NOTE=first"}));
  EXPECT_EQ(setup.Run({L"/s"}).records, (Records{"MAINTENANCE=TRUE", "NOTE=second"}));
  setup.Run({L"/s", L"REMOVE=TRUE", L"MODIFY=FALSE"});
  // The removal also takes the Ident.Cache entry away.
  EXPECT_FALSE(test_support::RegistryKeyExists(HKEY_LOCAL_MACHINE, kIdentEntry, kEngineView));
}

TEST_F(EngineCacheE2e, TheCachePathsFollowTheScopeBeforeEveryLine) {
  SetupSource source;
  source.productCode = kProductCode;
  source.title = kTitle;
  source.script =
      "Set Variable(ALLUSERS, TRUE)\n"
      "Record(ENGINECACHE UNINSTALLLINK, rec.dll)\n"
      "Set Variable(ALLUSERS, FALSE)\n"
      "Record(ENGINECACHE UNINSTALLLINK, rec.dll)\n";
  ASSERT_TRUE(setup.Build(source));
  const SetupRun run = setup.Run({L"/s"});
  ASSERT_EQ(run.records.size(), 4u);
  // Compared as prefixes, because the revision folder name differs per build.
  const std::string machine = ToUtf8(SystemFolder(CSIDL_COMMON_APPDATA)) + "\\{";
  const std::string user = ToUtf8(SystemFolder(CSIDL_LOCAL_APPDATA)) + "\\{";
  EXPECT_TRUE(run.records[0].starts_with("ENGINECACHE=" + machine)) << run.records[0];
  // substr(12) drops "ENGINECACHE=", which is 12 characters, so UNINSTALLLINK must be that cache
  // path plus "e2e.exe".
  EXPECT_EQ(run.records[1], "UNINSTALLLINK=" + run.records[0].substr(12) + "e2e.exe");
  EXPECT_TRUE(run.records[2].starts_with("ENGINECACHE=" + user)) << run.records[2];
  EXPECT_EQ(run.records[3], "UNINSTALLLINK=" + run.records[2].substr(12) + "e2e.exe");
}

TEST_F(EngineCacheE2e, AnOverrideFolderIsOnlyTriedAndOneThatCannotBeMadeIsRefused) {
  SetupSource source;
  source.productCode = kProductCode;
  source.title = kTitle;
  source.script = "Record(OVERRIDECACHE ENGINECACHE, rec.dll)\n";
  ASSERT_TRUE(setup.Build(source));
  // "kept" exists beforehand. "plain file" is a file, so no folder can be made below it.
  ASSERT_TRUE(CreateDirectoryW(setup.PathOf(L"kept").c_str(), nullptr));
  std::ofstream(std::filesystem::path(setup.PathOf(L"plain file"))) << "x";
  struct Case {
    std::wstring requested;
    std::string overrideSeen;  // "" when refused
  };
  // The accepted override is reported with a trailing backslash added.
  const Case cases[] = {
      {setup.PathOf(L"kept\\new\\deeper"), ToUtf8(setup.PathOf(L"kept\\new\\deeper\\"))},
      {setup.PathOf(L"plain file\\below"), ""},
  };
  for (const Case& c : cases) {
    const SetupRun run = setup.Run({L"/s", L"OVERRIDECACHE=" + c.requested});
    EXPECT_EQ(Recorded(run, "OVERRIDECACHE"), c.overrideSeen) << ToUtf8(c.requested);
    const std::string cache = Recorded(run, "ENGINECACHE");
    if (c.overrideSeen.empty()) {
      // A refused override leaves the default cache root, which lies outside the setup folder.
      EXPECT_EQ(cache.find(ToUtf8(setup.Folder())), std::string::npos) << cache;
    } else {
      EXPECT_TRUE(cache.starts_with(c.overrideSeen)) << cache;
    }
    // The folders made to try the location are gone; the one that was there stays.
    EXPECT_FALSE(Exists(setup.PathOf(L"kept\\new")));
    EXPECT_TRUE(Exists(setup.PathOf(L"kept")));
  }
}

TEST_F(EngineCacheE2e, AnIdentityFileBesideTheSetupIsUsedOnlyWhenItNamesOneProductSafely) {
  SetupSource source;
  source.productCode = kProductCode;
  source.title = kTitle;
  source.script = "Record(PRODUCTCODE REVISIONCODE TITLE NEWINSTANCE, rec.dll)\n";
  ASSERT_TRUE(setup.Build(source));
  const SetupRun plain = setup.Run({L"/s"});
  const std::string revision = Recorded(plain, "REVISIONCODE");
  // A braced code has 38 characters.
  ASSERT_EQ(revision.size(), 38u);
  struct Case {
    const char* name;
    std::string identity;
    Records expected;
  };
  const std::string other = "{0F0E0D0C-0B0A-0908-0706-050403020100}";
  // The identity file's lines are the product code, revision code and title. The second and third
  // cases are refused as a whole: the product code and title also stay as built, not only the bad
  // line.
  const Case cases[] = {
      {"accepted", other + "\r\n" + other + "\r\nAnother Title\r\n",
       {"PRODUCTCODE=" + other, "REVISIONCODE=" + other, "TITLE=Another Title", "NEWINSTANCE=FALSE"}},
      {"a revision code that climbs out of the cache root", std::string(kProductCode) + "\r\n..\\..\r\nX\r\n",
       {"PRODUCTCODE=" + std::string(kProductCode), "REVISIONCODE=" + revision, "TITLE=" + std::string(kTitle),
        "NEWINSTANCE=FALSE"}},
      {"an empty title", std::string(kProductCode) + "\r\n" + other + "\r\n\r\n",
       {"PRODUCTCODE=" + std::string(kProductCode), "REVISIONCODE=" + revision, "TITLE=" + std::string(kTitle),
        "NEWINSTANCE=FALSE"}},
  };
  for (const Case& c : cases) {
    // Rewritten for each case beside the built setup; binary mode keeps its CRLF.
    std::ofstream(std::filesystem::path(setup.OutputFolder() + L"\\instance.dat"), std::ios::binary) << c.identity;
    EXPECT_EQ(setup.Run({L"/s"}).records, c.expected) << c.name;
  }
}

TEST_F(EngineCacheE2e, ASecondRevisionFindsTheFirstAndLoadsItsSelection) {
  ASSERT_TRUE(setup.Build(ProductSource()));
  const SetupRun first = setup.Run({L"/s", L"WITHOUT=Extras", L"TARGETDIR=" + Target()});
  const std::wstring firstCache = FromUtf8(Recorded(first, "ENGINECACHE"));
  ASSERT_EQ(Recorded(first, "RESULT"), "COMPLETE");

  SetupFolder second;
  // A separate folder and build with LOADOLDDATA = TRUE in [settings] gives a second revision of
  // the same product code.
  ASSERT_TRUE(second.Build(ProductSource("LOADOLDDATA = TRUE")));
  const SetupRun upgrade = second.Run({L"/s"});
  EXPECT_EQ(Recorded(upgrade, "MAINTENANCE"), "FALSE");
  EXPECT_EQ(Recorded(upgrade, "RECOMMENDEDUPGRADE"), "TRUE");
  // NATIVE_OLDLOG is the first cache path followed by the product code, the start of that cache's
  // element log name.
  EXPECT_EQ(Recorded(upgrade, "NATIVE_OLDLOG"), ToUtf8(firstCache) + kProductCode);
  EXPECT_EQ(Recorded(upgrade, "EXTRAS"), "FALSE") << "the first revision's selection";
  const std::wstring secondCache = FromUtf8(Recorded(upgrade, "ENGINECACHE"));
  EXPECT_NE(secondCache, firstCache);

  second.Run({L"/s", L"REMOVE=TRUE", L"MODIFY=FALSE"});
  EXPECT_FALSE(Exists(secondCache));
  // The first cache stays after the second revision is removed, so the test deletes it.
  std::filesystem::remove_all(firstCache);
}

TEST_F(EngineCacheE2e, AnUninstallUnderATitleThatNamesNoSingleKeyLeavesOtherEntriesAlone) {
  const std::wstring uninstallRoot = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  const std::wstring sentinel = uninstallRoot + L"\\QuorvexE2E Sentinel\\Child";
  ASSERT_TRUE(setup.Build(ProductSource()));
  // An empty title would name the Uninstall key itself, and one with a backslash a key below
  // another entry. Removing the product under either must leave the sentinel alone.
  for (const wchar_t* title : {L"", L"QuorvexE2E Sentinel\\Child"}) {
    ASSERT_TRUE(test_support::CreateRegistryKey(HKEY_LOCAL_MACHINE, sentinel, kEngineView));
    const SetupRun install = setup.Run({L"/s", L"TARGETDIR=" + Target()});
    ASSERT_EQ(Recorded(install, "RESULT"), "COMPLETE");
    // TITLE is given only for the removal; the install used the built title.
    setup.Run({L"/s", L"REMOVE=TRUE", L"MODIFY=FALSE", std::wstring(L"TITLE=") + title});
    EXPECT_TRUE(test_support::RegistryKeyExists(HKEY_LOCAL_MACHINE, sentinel, kEngineView)) << ToUtf8(title);
    EXPECT_FALSE(Exists(Target())) << "the product itself is removed";
    EXPECT_FALSE(test_support::RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry, kEngineView))
        << "the entry of the title the run started with goes";
    // The sentinel's parent is removed here because Clean does not know it. Clean then resets the
    // product's keys before the next title.
    test_support::RemoveRegistryTree(HKEY_LOCAL_MACHINE, uninstallRoot + L"\\QuorvexE2E Sentinel", kEngineView);
    Clean();
  }
}

}  // namespace
}  // namespace quorvex::e2e

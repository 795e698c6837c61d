// A setup made by the builder installs one of every kind of change through
// the native engine — payload files in nested folders with attributes,
// registry values of every type in both registry views, folders, INI
// entries in a new and in an existing file, a user environment variable, a
// shell link and a file type — and a second setup uninstalls them through
// the same log: the machine is then exactly as it was before, down to the
// values, files and attributes that were there already.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/script_text.h"
#include "tests/e2e/setup_fixture.h"
#include "tests/support/machine_snapshot.h"
#include "tests/support/registry_test_key.h"
#include "tests/support/saved_registry_value.h"

namespace quorvex::e2e {
namespace {

using test_support::MachineSnapshot;
using test_support::RegistryViews;
using test_support::SnapshotScope;

constexpr const wchar_t* kKey = L"Software\\QuorvexE2E\\InstallKinds";
constexpr const wchar_t* kFileType = L"QuorvexE2E.KindsDocument";
constexpr const wchar_t* kExtension = L".qvxkinds";
constexpr const wchar_t* kVariable = L"QUORVEX_E2E_KINDS";

// root 1 is the current user's hive, 2 the machine's; type is "STRING",
// "INTEGER" or a type name.
std::string WriteRegistry(const char* root, const char* name, const char* data, const std::string& type) {
  const std::string flags = type == "STRING" ? "TRUE, FALSE" : type == "INTEGER" ? "FALSE, TRUE" : "FALSE, " + type;
  return std::string("Write Registry(0, ") + root + ", " + Quoted(std::wstring(kKey)) + ", " + name + ", " + data +
         ", " + flags + ")\n";
}

// The bytes of a REG_MULTI_SZ value holding the strings.
std::vector<BYTE> MultiString(std::initializer_list<std::wstring> strings) {
  std::wstring text;
  for (const std::wstring& item : strings) text += item + L'\0';
  text += L'\0';
  const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
  return std::vector<BYTE>(bytes, bytes + text.size() * sizeof(wchar_t));
}

void WriteFileText(const std::wstring& path, const char* text) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
  CloseHandle(file);
}

class NativeInstallKindsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    Clean();
    // What was there before: values the run appends and prepends to and
    // overwrites, in both views, and an INI file the run adds a key to.
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
      ASSERT_TRUE(test_support::SetRegistryValue(HKEY_LOCAL_MACHINE, kKey, L"Listed", REG_MULTI_SZ, MultiString({L"middle"}),
                                                 view));
      ASSERT_TRUE(test_support::SetRegistryString(HKEY_LOCAL_MACHINE, kKey, L"Replaced", L"old", REG_SZ, view));
    }
    ASSERT_TRUE(CreateDirectoryW(app.c_str(), nullptr));
    // The log the script names lives in a folder that exists.
    ASSERT_TRUE(CreateDirectoryW(setup.PathOf(L"log").c_str(), nullptr));
    WriteFileText(app + L"\\settings.ini", "[Main]\r\nOther=stays\r\n");
    scope.AddRegistryTree(HKEY_LOCAL_MACHINE, kKey, RegistryViews::Both)
        .AddRegistryTree(HKEY_CURRENT_USER, kKey)
        .AddRegistryTree(HKEY_CLASSES_ROOT, kFileType)
        .AddRegistryTree(HKEY_CLASSES_ROOT, kExtension)
        .AddRegistryTree(HKEY_CURRENT_USER, L"Environment")
        .AddFolderTree(app);
    before = MachineSnapshot::Capture(scope);
  }
  void TearDown() override { Clean(); }

  void Clean() {
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
      test_support::RemoveRegistryTree(HKEY_LOCAL_MACHINE, kKey, view);
      test_support::RemoveRegistryTree(HKEY_CLASSES_ROOT, kFileType, view);
      test_support::RemoveRegistryTree(HKEY_CLASSES_ROOT, kExtension, view);
    }
    test_support::RemoveRegistryTree(HKEY_CURRENT_USER, kKey);
  }

  std::string Settings() const {
    return "Set Variable(NATIVE_ENGINE, TRUE)\n"
           "Set Variable(DELAYUNTIL_APPLYCHANGES, TRUE)\n"
           "Set Variable(NATIVE_LOGGING, " +
           Quoted(setup.PathOf(L"log") + L"\\product") + ")\n";
  }

  std::string Installation() const {
    std::string script = Settings() + "Set Variable(APP, " + Quoted(app) + ")\n";
    script +=
        "Install Files(*, , $APP$\\Program, FALSE) {\n  from payload\n  file app.exe\n  file readme.txt\n}\n"
        "Install Files(*, , $APP$\\Program\\Data\\Deeper, TRUE, TRUE) {\n  from payload\n  folder data\n}\n"
        "Create Folder($APP$\\Empty\\Nested)\n"
        "Edit INI File($APP$, settings.ini, 0, Main, Added, yes)\n"
        "Create Folder($APP$\\Config)\n"
        "Edit INI File($APP$\\Config, fresh.ini, 0, Fresh, Key, value)\n"
        "Set Environment(" +
        ToUtf8(kVariable) +
        ", installed, 0, 2, TRUE, FALSE)\n"
        "Create Shortcut($APP$\\Program\\app.exe|FALSE, Kinds App, $APP$\\Menu\\Group|FALSE, Starts it, --fast, "
        "$APP$\\Program|FALSE, $APP$\\Program\\app.exe|FALSE, 0, 1)\n"
        "Create File Type(" +
        ToUtf8(kFileType) + ", $APP$\\Program\\app.exe, Kinds document, $APP$\\Program\\app.exe, 0, " +
        ToUtf8(kExtension) + ", )\n";
    script += WriteRegistry("1", "User", "text", "STRING");
    for (const char* mode : {"Set 64 Bit Mode(FALSE, FALSE, TRUE)\n", "Set 64 Bit Mode(TRUE, FALSE, FALSE)\n"}) {
      script += mode;
      script += WriteRegistry("2", "Text", "text", "STRING") + WriteRegistry("2", "Number", "42", "INTEGER") +
                WriteRegistry("2", "Expanded", "%SystemRoot%\\x", "EXPANDSTRING") +
                WriteRegistry("2", "Listed", "after", "APPEND") + WriteRegistry("2", "Listed", "before", "PREPEND") +
                WriteRegistry("2", "Bytes", "0A1B2C", "BINARY") + WriteRegistry("2", "Replaced", "new", "STRING");
    }
    return script + "Apply Changes(Progress, RESULT, TRUE, FALSE)\nRecord(RESULT, rec.dll)\n";
  }

  // The variable is absent while the test runs and as it was afterwards.
  test_support::RegistryValueOverride variable{HKEY_CURRENT_USER, L"Environment", 0, kVariable, std::nullopt};
  SetupFolder setup;
  std::wstring app = setup.PathOf(L"app");
  SnapshotScope scope;
  MachineSnapshot before;
};

std::optional<std::wstring> Value(HKEY root, const std::wstring& key, const wchar_t* name) {
  return test_support::ReadRegistryString(root, key, name);
}

TEST_F(NativeInstallKindsE2e, EveryKindIsInstalledAndTheUninstallLeavesTheMachineAsBefore) {
  const SetupSource installation{.script = Installation(),
                                 .files = {{"payload\\app.exe", "MZ program"},
                                           {"payload\\readme.txt", "read me"},
                                           {"payload\\data\\one.dat", "1"},
                                           {"payload\\data\\more\\two.dat", "22"}}};
  const SetupRun install = BuildAndRunSilently(setup, installation, {L"/l=" + setup.PathOf(L"install.log")});
  ASSERT_TRUE(install.finished);
  EXPECT_EQ(install.exitCode, 0u);
  ASSERT_EQ(install.records, std::vector<std::string>{"RESULT=COMPLETE"});

  // A few of each kind, read back through the system.
  const DWORD dataAttributes = GetFileAttributesW((app + L"\\Program\\Data\\Deeper\\two.dat").c_str());
  ASSERT_NE(dataAttributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(dataAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
            DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN});
  EXPECT_NE(GetFileAttributesW((app + L"\\Program\\app.exe").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW((app + L"\\Empty\\Nested").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW((app + L"\\Menu\\Group\\Kinds App.lnk").c_str()), INVALID_FILE_ATTRIBUTES);
  wchar_t ini[64] = {};
  GetPrivateProfileStringW(L"Main", L"Added", L"", ini, 64, (app + L"\\settings.ini").c_str());
  EXPECT_STREQ(ini, L"yes");
  EXPECT_EQ(Value(HKEY_CURRENT_USER, L"Environment", kVariable), std::optional<std::wstring>(L"installed"));
  // Recorded in the engine's default "Win32" mode: the 32-bit view.
  EXPECT_EQ(test_support::ReadRegistryString(HKEY_CLASSES_ROOT, kExtension, L"", KEY_WOW64_32KEY),
            std::optional<std::wstring>(kFileType));
  EXPECT_EQ(Value(HKEY_CURRENT_USER, kKey, L"User"), std::optional<std::wstring>(L"text"));
  for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    const auto listed = test_support::ReadRegistryValue(HKEY_LOCAL_MACHINE, kKey, L"Listed", view);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->type, DWORD{REG_MULTI_SZ});
    EXPECT_EQ(listed->data, MultiString({L"before", L"middle", L"after"}));
    EXPECT_EQ(test_support::ReadRegistryDword(HKEY_LOCAL_MACHINE, kKey, L"Number", view), std::optional<DWORD>(42));
  }

  const SetupRun uninstall = BuildAndRunSilently(
      setup, {.script = Settings() + "Apply Changes(Progress, RESULT, FALSE, TRUE)\nRecord(RESULT, rec.dll)\n"});
  ASSERT_TRUE(uninstall.finished);
  EXPECT_EQ(uninstall.exitCode, 0u);
  EXPECT_EQ(uninstall.records, std::vector<std::string>{"RESULT=COMPLETE"});
  EXPECT_TRUE(test_support::SameMachineState(before, MachineSnapshot::Capture(scope)));
}

}  // namespace
}  // namespace quorvex::e2e

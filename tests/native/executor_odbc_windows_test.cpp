// The ODBC executors against the registry and the ODBC installer of the
// Wine prefix, with the setup library of a tiny test driver: a driver and a
// data source created and removed, the usage count shared by two products,
// a data source written straight into the 32-bit view, and the failure of
// the installer reported with its own message.
#include <gtest/gtest.h>

#include <windows.h>

#include <odbcinst.h>

#include <filesystem>

#include "executor_machine_support.h"
#include "native/executor_odbc_windows.h"
#include "native/payload_files.h"
#include "tests/support/machine_snapshot.h"
#include "tests/support/registry_test_key.h"
#include "tests/support/saved_registry_value.h"
#include "tests/support/temporary_folder.h"

namespace quorvex::testing {
namespace {

using test_support::ReadRegistryDword;
using test_support::ReadRegistryString;
using test_support::RegistryKeyExists;
using test_support::RegistryValueExists;

constexpr wchar_t kDriverKey[] = L"SOFTWARE\\ODBC\\ODBCINST.INI\\Quorvex Test Driver";
constexpr wchar_t kDriverList[] = L"SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers";
constexpr wchar_t kSourceKey[] = L"SOFTWARE\\ODBC\\ODBC.INI\\QuorvexTestDsn";
constexpr wchar_t kSourceList[] = L"SOFTWARE\\ODBC\\ODBC.INI\\ODBC Data Sources";

// A registry key these tests may create: removed in both views when the
// owner is made and when it goes.
class RemovedKey {
 public:
  RemovedKey(HKEY root, std::wstring path) : root_(root), path_(std::move(path)) { Remove(); }
  ~RemovedKey() { Remove(); }
  RemovedKey(const RemovedKey&) = delete;
  RemovedKey& operator=(const RemovedKey&) = delete;

 private:
  void Remove() const {
    test_support::RemoveRegistryTree(root_, path_, KEY_WOW64_64KEY);
    test_support::RemoveRegistryTree(root_, path_, KEY_WOW64_32KEY);
  }
  HKEY root_;
  std::wstring path_;
};

class TestFileTable : public PayloadFileTable {
 public:
  explicit TestFileTable(std::vector<Text> entries) : entries_(std::move(entries)) {}
  const std::vector<Text>& Entries() const override { return entries_; }

 private:
  std::vector<Text> entries_;
};

// A value of the ODBC installer's configuration, read through the installer.
std::wstring InstallerText(const wchar_t* section, const wchar_t* entry) {
  wchar_t buffer[256] = {};
  SQLGetPrivateProfileStringW(section, entry, L"", buffer, 256, L"ODBC.INI");
  return buffer;
}

bool DataSourceListed() {
  return RegistryValueExists(HKEY_CURRENT_USER, kSourceList, L"QuorvexTestDsn") ||
         RegistryValueExists(HKEY_LOCAL_MACHINE, kSourceList, L"QuorvexTestDsn", KEY_WOW64_64KEY);
}

TEST(OdbcUsageCount, RaisedOnInstallAndLoweredOnUninstall) {
  EXPECT_EQ(RaisedUsageCount(false, std::nullopt), 1u);
  EXPECT_EQ(RaisedUsageCount(true, std::nullopt), 2u) << "a driver someone installed without counting";
  EXPECT_EQ(RaisedUsageCount(true, 3u), 4u);

  struct Case {
    bool keyExists;
    std::optional<uint32_t> current;
    bool keyMissing;
    uint32_t count;
  };
  const Case cases[] = {
      {false, std::nullopt, true, 0},  // removed already: nothing is written
      {true, std::nullopt, false, 0},  // no readable counter counts as 1
      {true, 1u, false, 0},
      {true, 3u, false, 2},
      {true, 0u, false, 0},  // never below 0
  };
  for (const Case& c : cases) {
    const LoweredUsageCount lowered = LowerUsageCount(c.keyExists, c.current);
    EXPECT_EQ(lowered.keyMissing, c.keyMissing);
    EXPECT_EQ(lowered.count, c.count);
  }
}

class OdbcExecutors : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(source_.Path() + L"\\odbc");
    std::filesystem::copy_file(TEST_ODBC_DRIVER, source_ / L"odbc\\qvxtestodbc.dll");
  }

  void Prepare(MachineHost& host) {
    host.SetSourceFolder(source_.PathText());
    host.SetRevisionCacheFolder(cache_.PathText());
    host.Engine().services.Provide<PayloadFileTable>(&table_);
  }
  Text DriverFile() const { return target_.PathText() + u"qvxtestodbc.dll"; }
  std::vector<Text> DriverBlock() const {
    return {u"ODBC1", u"Quorvex Test Driver", target_.PathText(), u"APILevel=1$NEWLINE$FileUsage=0"};
  }
  static std::vector<Text> SourceBlock(TextView system, TextView driver = u"Quorvex Test Driver") {
    return {u"QuorvexTestDsn", Text(driver), Text(system), u"Description=Orders$NEWLINE$Server=db.example"};
  }

  test_support::TemporaryFolder source_{L"QuorvexOdbcSource"};
  test_support::TemporaryFolder target_{L"QuorvexOdbcTarget"};
  test_support::TemporaryFolder cache_{L"QuorvexOdbcCache"};
  TestFileTable table_{{u"ODBC1", u"NEWHEADER", u"odbc\\qvxtestodbc.dll", u"qvxtestodbc.dll"}};
  // Whatever these tests leave is removed, in both views.
  const RemovedKey driverKey_{HKEY_LOCAL_MACHINE, kDriverKey};
  const RemovedKey userSource_{HKEY_CURRENT_USER, kSourceKey};
  const RemovedKey machineSource_{HKEY_LOCAL_MACHINE, kSourceKey};
  const test_support::RegistryValueOverride driverListed_{HKEY_LOCAL_MACHINE, kDriverList, KEY_WOW64_64KEY,
                                                          L"Quorvex Test Driver", std::nullopt};
  const test_support::RegistryValueOverride userListed_{HKEY_CURRENT_USER, kSourceList, 0, L"QuorvexTestDsn",
                                                        std::nullopt};
  const test_support::RegistryValueOverride machineListed_{HKEY_LOCAL_MACHINE, kSourceList, KEY_WOW64_32KEY,
                                                           L"QuorvexTestDsn", std::nullopt};
  const test_support::RegistryValueOverride nativeListed_{HKEY_LOCAL_MACHINE, kSourceList, KEY_WOW64_64KEY,
                                                          L"QuorvexTestDsn", std::nullopt};
};

TEST_F(OdbcExecutors, TwoProductsShareADriverThatOneUninstallKeeps) {
  MachineHost first;
  Prepare(first);
  ASSERT_TRUE(first.Run(u"Install ODBC Driver", DriverBlock()));
  EXPECT_EQ(ReadRegistryDword(HKEY_LOCAL_MACHINE, kDriverKey, L"UsageCount", KEY_WOW64_64KEY), 1u);
  EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kDriverKey, L"Driver", KEY_WOW64_64KEY), WideCopy(DriverFile()));
  EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kDriverKey, L"Setup", KEY_WOW64_64KEY), WideCopy(DriverFile()));
  EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kDriverKey, L"APILevel", KEY_WOW64_64KEY), L"1");
  EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kDriverList, L"Quorvex Test Driver", KEY_WOW64_64KEY), L"Installed");

  // A second product whose driver file is already current: nothing is
  // copied, and the driver is counted all the same.
  MachineHost second;
  Prepare(second);
  second.ScriptOverwrites({OverwriteAnswer::Skip});
  ASSERT_TRUE(second.Run(u"Install ODBC Driver", DriverBlock()));
  EXPECT_EQ(ReadRegistryDword(HKEY_LOCAL_MACHINE, kDriverKey, L"UsageCount", KEY_WOW64_64KEY), 2u);

  // A data source through the ODBC installer, which calls the driver's setup.
  MachineHost user;
  Prepare(user);
  ASSERT_TRUE(user.Run(u"Create ODBC DSN", SourceBlock(u"FALSE")));
  // Read back through the installer (Wine's lists a user's data source
  // among the machine's).
  EXPECT_EQ(InstallerText(L"QuorvexTestDsn", L"Server"), L"db.example");
  EXPECT_TRUE(DataSourceListed());
  for (const UndoOutcome outcome : user.UndoAll(true)) EXPECT_EQ(outcome, UndoOutcome::Done);
  EXPECT_FALSE(DataSourceListed());

  // One uninstall lowers the count and keeps the driver.
  for (const UndoOutcome outcome : second.UndoAll(true)) EXPECT_EQ(outcome, UndoOutcome::Done);
  EXPECT_EQ(ReadRegistryDword(HKEY_LOCAL_MACHINE, kDriverKey, L"UsageCount", KEY_WOW64_64KEY), 1u);
  EXPECT_TRUE(Exists(DriverFile()));

  // The last one removes it: files, key and listing.
  for (const UndoOutcome outcome : first.UndoAll(true)) EXPECT_EQ(outcome, UndoOutcome::Done);
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kDriverKey, KEY_WOW64_64KEY));
  EXPECT_FALSE(RegistryValueExists(HKEY_LOCAL_MACHINE, kDriverList, L"Quorvex Test Driver", KEY_WOW64_64KEY));
  EXPECT_FALSE(Exists(DriverFile()));

  // A driver already removed stays removed: no half-registered key with a
  // broken count comes back.
  for (const UndoOutcome outcome : first.UndoAll(true)) EXPECT_EQ(outcome, UndoOutcome::Done);
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kDriverKey, KEY_WOW64_64KEY));
}

// In "Win32" mode the 64-bit engine's ODBC installer cannot reach the
// 32-bit view: the data source goes straight into the registry there, and
// a rollback takes it back.
TEST_F(OdbcExecutors, ADataSourceOfTheOtherViewIsWrittenDirectlyAndRolledBack) {
  test_support::SnapshotScope scope;
  scope.AddRegistryTree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ODBC\\ODBC.INI", test_support::RegistryViews::Only32);
  const auto before = test_support::MachineSnapshot::Capture(scope);
  MachineHost host(BitnessMode::Win32);
  Prepare(host);
  ASSERT_TRUE(host.Run(u"Create ODBC DSN", SourceBlock(u"TRUE")));
  EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kSourceKey, L"Server", KEY_WOW64_32KEY), L"db.example");
  EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kSourceList, L"QuorvexTestDsn", KEY_WOW64_32KEY),
            L"Quorvex Test Driver");
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kSourceKey, KEY_WOW64_64KEY));
  for (const UndoOutcome outcome : host.UndoAll()) EXPECT_EQ(outcome, UndoOutcome::Done);
  EXPECT_TRUE(test_support::SameMachineState(before, test_support::MachineSnapshot::Capture(scope)));
}

TEST_F(OdbcExecutors, AnInstallerFailureIsReportedWithItsMessage) {
  MachineHost host;
  Prepare(host);
  host.ScriptErrors({ScriptedError{ErrorAnswer::Continue, {}}});
  EXPECT_TRUE(host.Run(u"Create ODBC DSN", SourceBlock(u"FALSE", u"Quorvex Missing Driver")));
  ASSERT_EQ(host.errorPrompts.size(), 1u);
  EXPECT_NE(host.errorPrompts[0].code, 0u);
  const Text& message = host.errorPrompts[0].message;
  EXPECT_NE(message.find(u"\r\rQuorvex Missing Driver=Description=Orders$NEWLINE$Server=db.example"), Text::npos)
      << TextToUtf8(message);
  EXPECT_TRUE(host.undo.empty());
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kSourceKey));
}

}  // namespace
}  // namespace quorvex::testing

// "Apply Changes" with the native engine in real setups: the plan recorded
// in delayed mode is applied to the registry and taken back again by an
// uninstall through the log the script named (which then goes with its
// folder); an immediate action changes the machine when its line runs; a
// delayed run that a failing step aborts is rolled back to the machine as
// it was, and reports CANCEL with "Setup cancelled".
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/script_text.h"
#include "tests/e2e/setup_fixture.h"
#include "tests/support/registry_test_key.h"

namespace quorvex::e2e {
namespace {

using Records = std::vector<std::string>;

constexpr const wchar_t* kParentKey = L"Software\\QuorvexE2E\\NativeApply";

std::wstring TestKey() {
  return std::wstring(kParentKey) + L"\\" +
         FromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
}

bool KeyExists(const std::wstring& key) { return test_support::RegistryKeyExists(HKEY_CURRENT_USER, key); }

std::wstring ValueOf(const std::wstring& key, const wchar_t* name) {
  return test_support::ReadRegistryString(HKEY_CURRENT_USER, key, name).value_or(L"<none>");
}

class NativeApplyE2e : public ::testing::Test {
 protected:
  // The parent of the test's key exists before the run: an uninstall
  // removes only the keys the installation created.
  void SetUp() override {
    test_support::RemoveRegistryTree(HKEY_CURRENT_USER, key);
    ASSERT_TRUE(test_support::CreateRegistryKey(HKEY_CURRENT_USER, kParentKey));
  }
  void TearDown() override { test_support::RemoveRegistryTree(HKEY_CURRENT_USER, key); }

  std::string NativeSettings(bool delayed) const {
    return std::string("Set Variable(NATIVE_ENGINE, TRUE)\n") + "Set Variable(DELAYUNTIL_APPLYCHANGES, " +
           (delayed ? "TRUE" : "FALSE") + ")\n";
  }
  std::string WriteRegistry(const std::wstring& keyPath, const char* name, const char* data,
                            const char* root = "1") const {
    return std::string("Write Registry(0, ") + root + ", " + Quoted(keyPath) + ", " + name + ", " + data +
           ", TRUE, FALSE)\n";
  }

  std::wstring key = TestKey();
  SetupFolder setup;
};

TEST_F(NativeApplyE2e, ADelayedPlanIsAppliedAndUninstallTakesItBackWithItsNamedLog) {
  const std::wstring logFolder = setup.PathOf(L"log");
  ASSERT_TRUE(CreateDirectoryW(logFolder.c_str(), nullptr));
  const std::string logging = "Set Variable(NATIVE_LOGGING, " + Quoted(logFolder + L"\\product") + ")\n";

  const SetupRun install = BuildAndRunSilently(
      setup, {.script = NativeSettings(true) + logging + WriteRegistry(key, "One", "1") +
                        WriteRegistry(key + L"\\Deeper\\Still", "Two", "2") +
                        "Apply Changes(Progress, RESULT, TRUE, FALSE)\n"
                        "Record(RESULT REBOOTCOMPUTER, rec.dll)\n"});
  EXPECT_EQ(install.exitCode, 0u);
  EXPECT_EQ(install.records, (Records{"RESULT=COMPLETE", "REBOOTCOMPUTER=FALSE"}));
  EXPECT_EQ(ValueOf(key, L"One"), L"1");
  EXPECT_EQ(ValueOf(key + L"\\Deeper\\Still", L"Two"), L"2");
  EXPECT_NE(GetFileAttributesW((logFolder + L"\\product.native.elements.log").c_str()), INVALID_FILE_ATTRIBUTES);

  const SetupRun uninstall = BuildAndRunSilently(
      setup, {.script = "Set Variable(NATIVE_ENGINE, TRUE)\n" + logging +
                        "Apply Changes(Progress, RESULT, FALSE, TRUE)\n"
                        "Record(RESULT, rec.dll)\n"});
  EXPECT_EQ(uninstall.exitCode, 0u);
  EXPECT_EQ(uninstall.records, (Records{"RESULT=COMPLETE"}));
  // The values and every key the installation created are gone.
  EXPECT_FALSE(KeyExists(key));
  EXPECT_TRUE(KeyExists(kParentKey));
  // A log named by the script goes with its folder after the uninstall.
  EXPECT_EQ(GetFileAttributesW(logFolder.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(NativeApplyE2e, AnImmediateActionChangesTheMachineWhenItsLineRuns) {
  const std::wstring logFolder = setup.PathOf(L"log");
  ASSERT_TRUE(CreateDirectoryW(logFolder.c_str(), nullptr));
  const SetupRun run = BuildAndRunSilently(
      setup, {.script = NativeSettings(false) + "Set Variable(NATIVE_LOGGING, " + Quoted(logFolder + L"\\product") +
                        ")\n" + WriteRegistry(key, "Now", "yes") + "Read Registry(SEEN, 1, " + Quoted(key) +
                        ", Now)\n"
                        "Apply Changes(Progress, RESULT, TRUE, FALSE)\n"
                        "Record(SEEN RESULT, rec.dll)\n"});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.records, (Records{"SEEN=yes", "RESULT=COMPLETE"}));
}

TEST_F(NativeApplyE2e, AnAbortedDelayedRunIsRolledBack) {
  // An existing value that the run overwrites comes back as it was.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Kept", REG_SZ, L"before", 14), ERROR_SUCCESS);
  const SetupRun run = BuildAndRunSilently(
      setup, {.script = NativeSettings(true) + "Set Variable(NATIVE_ERROR, ABORT)\n" + WriteRegistry(key, "Kept", "after") +
                        WriteRegistry(key + L"\\Deeper", "Two", "2") + WriteRegistry(key, "Bad", "3", "9") +
                        "Apply Changes(Progress, RESULT, TRUE, FALSE)\n"
                        "Record(RESULT LASTERROR, rec.dll)\n"});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.records, (Records{"RESULT=CANCEL", "LASTERROR=Setup cancelled"}));
  EXPECT_EQ(ValueOf(key, L"Kept"), L"before");
  EXPECT_FALSE(KeyExists(key + L"\\Deeper"));
}

}  // namespace
}  // namespace quorvex::e2e

// A real engine process killed in the middle of an installation: its undo
// log holds the start of its run and no end. The next setup that changes the
// machine through the native engine first takes that run back, so the
// machine is as it was before the killed installation began (an overwritten
// value comes back, created keys and folders go), and then does its own work.
// The kill points: while an immediate-mode script goes on after its
// installation lines ran, and in a delayed run while the error prompt of a
// failing step waits for the user, with that step first, in the middle, or
// last of the plan.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/script_text.h"
#include "tests/e2e/setup_fixture.h"
#include "tests/support/machine_snapshot.h"
#include "tests/support/registry_test_key.h"
#include "tests/support/window_driver.h"

namespace quorvex::e2e {
namespace {

using test_support::MachineSnapshot;
using test_support::SnapshotScope;

constexpr const wchar_t* kParentKey = L"Software\\QuorvexE2E\\NativeKill";

std::string WriteRegistry(const std::wstring& key, const char* name, const char* data, const char* root = "1") {
  return std::string("Write Registry(0, ") + root + ", " + Quoted(key) + ", " + name + ", " + data +
         ", TRUE, FALSE)\n";
}

// Waits until the recording holds the marker or the process ends.
bool WaitForRecord(const SetupFolder& setup, const test_support::ChildProcess& process, const std::string& marker) {
  const auto until = std::chrono::steady_clock::now() + test_support::kWindowBound;
  while (std::chrono::steady_clock::now() < until && !process.HasExited()) {
    for (const std::string& line : setup.Records())
      if (line == marker) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class NativeKillE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::RemoveRegistryTree(HKEY_CURRENT_USER, kParentKey);
    ASSERT_TRUE(test_support::CreateRegistryKey(HKEY_CURRENT_USER, key));
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Kept", REG_SZ, L"before", 14), ERROR_SUCCESS);
    ASSERT_TRUE(CreateDirectoryW(setup.PathOf(L"log").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(setup.PathOf(L"app").c_str(), nullptr));
    scope.AddRegistryTree(HKEY_CURRENT_USER, key).AddFolderTree(setup.PathOf(L"app"));
    before = MachineSnapshot::Capture(scope);
  }
  void TearDown() override { test_support::RemoveRegistryTree(HKEY_CURRENT_USER, kParentKey); }

  std::string NativeSettings(bool delayed) const {
    return std::string("Set Variable(NATIVE_ENGINE, TRUE)\n") + "Set Variable(DELAYUNTIL_APPLYCHANGES, " +
           (delayed ? "TRUE" : "FALSE") + ")\nSet Variable(NATIVE_LOGGING, " +
           Quoted(setup.PathOf(L"log") + L"\\product") + ")\n";
  }

  // The installation: a nested folder, a new value in a new nested key and
  // an existing value overwritten.
  std::vector<std::string> InstallationLines() const {
    return {"Create Folder(" + Quoted(setup.PathOf(L"app") + L"\\Program\\Data") + ")\n",
            WriteRegistry(key + L"\\Deeper\\Still", "New", "1"), WriteRegistry(key, "Kept", "after")};
  }

  // The next setup run: one immediate change outside the product's keys.
  // A run killed before it changed anything may leave nothing to recover.
  void RunTheNextSetupAndCheckTheMachine(bool somethingToRecover = true) {
    const std::wstring executionLog = setup.PathOf(L"next.log");
    const SetupRun next = BuildAndRunSilently(
        setup,
        {.script = NativeSettings(false) + WriteRegistry(std::wstring(kParentKey) + L"\\Next", "Ran", "yes") +
                   "Record(@next, rec.dll)\n"},
        {L"/l=" + executionLog});
    ASSERT_TRUE(next.finished);
    EXPECT_EQ(next.exitCode, 0u);
    EXPECT_EQ(next.records, std::vector<std::string>{"@next"});
    EXPECT_TRUE(test_support::SameMachineState(before, MachineSnapshot::Capture(scope)));
    EXPECT_EQ(test_support::ReadRegistryString(HKEY_CURRENT_USER, std::wstring(kParentKey) + L"\\Next", L"Ran"),
              std::optional<std::wstring>(L"yes"));
    bool recovered = false;
    for (const std::string& line : ReadExecutionLog(executionLog).lines)
      recovered = recovered || line.find("<NATIVE RECOVER>") != std::string::npos;
    EXPECT_TRUE(recovered || !somethingToRecover) << "the execution log of the next run shows no recovery";
  }

  SetupFolder setup;
  std::wstring key = std::wstring(kParentKey) + L"\\Product";
  SnapshotScope scope;
  MachineSnapshot before;
};

TEST_F(NativeKillE2e, KilledWhileAnImmediateModeScriptGoesOn) {
  std::string script = NativeSettings(false);
  for (const std::string& line : InstallationLines()) script += line;
  script += "Record(@installed, rec.dll)\n:Spin\nGoTo Label(Spin)\n";
  ASSERT_TRUE(setup.Build({.script = script}));
  test_support::ChildProcess process = setup.Start({L"/s"});
  ASSERT_TRUE(process.Started()) << process.StartError();
  ASSERT_TRUE(WaitForRecord(setup, process, "@installed"));
  process.Kill();
  ASSERT_EQ(test_support::ReadRegistryString(HKEY_CURRENT_USER, key, L"Kept"), std::optional<std::wstring>(L"after"));

  RunTheNextSetupAndCheckTheMachine();
}

TEST_F(NativeKillE2e, KilledAtTheErrorPromptOfADelayedRun) {
  const std::string failing = WriteRegistry(key, "Bad", "3", "9");  // root 9 does not exist
  for (const size_t failingAt : {size_t{0}, size_t{2}, size_t{3}}) {
    SCOPED_TRACE("failing step at position " + std::to_string(failingAt));
    std::vector<std::string> lines = InstallationLines();
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(failingAt), failing);
    std::string script = NativeSettings(true);
    for (const std::string& line : lines) script += line;
    script += "Apply Changes(Progress, RESULT, TRUE, FALSE)\nRecord(@applied, rec.dll)\n";
    ASSERT_TRUE(setup.Build({.script = script}));
    test_support::ChildProcess process = setup.Start({});
    ASSERT_TRUE(process.Started()) << process.StartError();
    const HWND prompt = test_support::WaitForWindow(process, {.caption = L"Error"});
    ASSERT_NE(prompt, nullptr) << "no error prompt; the process " << (process.HasExited() ? "ended" : "still runs");
    process.Kill();
    EXPECT_TRUE(setup.Records().empty());

    RunTheNextSetupAndCheckTheMachine(failingAt > 0);
    test_support::RemoveRegistryTree(HKEY_CURRENT_USER, std::wstring(kParentKey) + L"\\Next");
  }
}

}  // namespace
}  // namespace quorvex::e2e

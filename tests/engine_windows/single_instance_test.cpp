// The single-instance marker: refused while another run holds it, free
// again once that run has ended, also when it ended without cleaning up.
#include <gtest/gtest.h>

#include "engine/variables.h"
#include "engine/windows/single_instance.h"
#include "engine_windows_test_support.h"

namespace quorvex::testing {
namespace {

// Revision code the fixture publishes in SetUp; MarkerPath builds the expected marker file name
// from this same text, so every test here shares one marker path.
constexpr TextView kRevision = u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
// Environment variable through which MarkerOfARunThatDiedIsGone hands the marker path to the child
// process it starts.
constexpr wchar_t kMarkerVariable[] = L"QVX_TEST_SINGLE_INSTANCE_MARKER";

class SingleInstance : public ::testing::Test {
 protected:
  // ClearAll runs first so the revision code is the only variable left when the hosts are built,
  // and TearDown clears again so no test sees another's variables.
  void SetUp() override {
    ClearAll();
    SetVariable(u"REVISIONCODE", kRevision, u"Bootstrap");
    StartupIn(folder_);  // creates the temporary folder
  }
  void TearDown() override { ClearAll(); }

  // Expected marker location: the fixture folder's temp subfolder, then the revision text, then
  // ".qvx".
  std::wstring MarkerPath() const { return (folder_ / L"temp\\") + WideCopy(kRevision) + L".qvx"; }

  TemporaryFolder folder_{L"qvx-single-instance"};
  EngineState engine_;
};

// Both hosts share one engine state and the same start-up values, so they differ only in which of
// them asked for the marker first.
TEST_F(SingleInstance, SecondRunIsRefusedUntilTheFirstHasEnded) {
  WindowsRunnerHost first(StartupIn(folder_), engine_);
  WindowsRunnerHost second(StartupIn(folder_), engine_);

  ASSERT_TRUE(first.AcquireSingleInstance());
  EXPECT_TRUE(FileExists(MarkerPath()));
  EXPECT_FALSE(second.AcquireSingleInstance());
  // The refused run must not take the marker away from the running one.
  second.ExitScript(true);
  EXPECT_TRUE(FileExists(MarkerPath()));
  // A refused host may ask again, and is refused again for as long as the first one holds the
  // marker.
  EXPECT_FALSE(second.AcquireSingleInstance());

  // Only the holder's ExitScript deletes the file; after that, the same host that was refused
  // twice now succeeds.
  first.ExitScript(true);
  EXPECT_FALSE(FileExists(MarkerPath()));
  EXPECT_TRUE(second.AcquireSingleInstance());
  second.ExitScript(true);
}

// Destroying a host that still holds the marker removes the file without any ExitScript call.
TEST_F(SingleInstance, MarkerIsReleasedWhenTheHostEnds) {
  {
    WindowsRunnerHost host(StartupIn(folder_), engine_);
    ASSERT_TRUE(host.AcquireSingleInstance());
    EXPECT_TRUE(FileExists(MarkerPath()));
  }
  EXPECT_FALSE(FileExists(MarkerPath()));
}

// A plain file at the marker path, made by other code, is enough to refuse a run; since this host
// never held it, its ExitScript leaves the file in place.
TEST_F(SingleInstance, AMarkerLeftByAnotherProgramCountsAsARunningSetup) {
  // CREATE_NEW fails if a file is already there, so the assertion also shows that no earlier test
  // left a marker behind.
  const HANDLE file = CreateFileW(MarkerPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  WindowsRunnerHost host(StartupIn(folder_), engine_);
  EXPECT_FALSE(host.AcquireSingleInstance());
  host.ExitScript(true);
  EXPECT_TRUE(FileExists(MarkerPath()));
}

// The temporary folder points at a folder that does not exist, so the marker cannot be created,
// yet AcquireSingleInstance still returns true and the setup goes on.
TEST_F(SingleInstance, MarkerThatCannotBeCreatedDoesNotStopTheSetup) {
  SystemValues startup = StartupIn(folder_);
  startup.temporaryFolder = FromWide(folder_ / L"no such folder\\");
  WindowsRunnerHost host(startup, engine_);
  EXPECT_TRUE(host.AcquireSingleInstance());
}

// Run as a child process by the next test: takes the marker and dies without
// any clean-up, as a crashed setup would.
TEST(SingleInstanceChild, DISABLED_TakeMarkerAndDie) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(kMarkerVariable, path, MAX_PATH);
  // A length of 0 means the variable is unset, and MAX_PATH or more means the buffer was too
  // small, since the call then returns the size it needs.
  ASSERT_TRUE(length > 0 && length < MAX_PATH);
  SingleInstanceMarker marker;
  // The returned length excludes the terminator, so the Text holds exactly the path.
  ASSERT_EQ(marker.Acquire(Text(reinterpret_cast<const char16_t*>(path), length)),
            SingleInstanceMarker::Outcome::Acquired);
  // Exit code 77 tells the parent that the marker was acquired; TerminateProcess runs no
  // destructors, so the marker's clean-up never happens.
  TerminateProcess(GetCurrentProcess(), 77);
}

TEST_F(SingleInstance, MarkerOfARunThatDiedIsGone) {
  const std::wstring marker = MarkerPath();
  // The child inherits this process's environment, which is how it learns the marker path.
  ASSERT_TRUE(SetEnvironmentVariableW(kMarkerVariable, marker.c_str()));
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // Starts this same test executable with disabled tests enabled, filtered to the child test only.
  std::wstring commandLine = L"\"" + std::wstring(self) +
                             L"\" --gtest_also_run_disabled_tests --gtest_filter=SingleInstanceChild.*";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &child));
  // Waits at most 60 seconds, and a child still running after that is killed.
  const DWORD waited = WaitForSingleObject(child.hProcess, 60000);
  DWORD exitCode = 0;
  GetExitCodeProcess(child.hProcess, &exitCode);
  if (waited != WAIT_OBJECT_0) TerminateProcess(child.hProcess, 1);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  // Handles are closed and the variable removed before the assertions, because a failing ASSERT
  // returns from the test at once.
  SetEnvironmentVariableW(kMarkerVariable, nullptr);
  ASSERT_EQ(waited, WAIT_OBJECT_0);
  ASSERT_EQ(exitCode, 77u) << "the child did not take the marker";

  // After the child was killed mid-run, the marker is gone and a fresh host can take it.
  EXPECT_FALSE(FileExists(marker));
  WindowsRunnerHost host(StartupIn(folder_), engine_);
  EXPECT_TRUE(host.AcquireSingleInstance());
  host.ExitScript(true);
}

}  // namespace
}  // namespace quorvex::testing

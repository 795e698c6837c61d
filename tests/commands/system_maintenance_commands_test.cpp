// "Register Library" with a library that has registration entries, one
// without them and a missing file; "System Restore" on a machine without
// the restore-point service (Wine's), which answers with its status text.
#include <windows.h>

#include "command_test_support.h"
#include "commands/check_computer_command.h"
#include "commands/register_library_command.h"
#include "commands/system_restore_command.h"
#include "commands/windows_command_system.h"
#include "platform/wide_text.h"
#include "tests/support/registry_test_key.h"

namespace quorvex::testing {
namespace {

class MaintenanceCommands : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    engine.services.Provide<CommandSystem>(&WindowsCommandSystem());
  }
  Text Register(TextView file, TextView registering) {
    Run(RunRegisterLibrary, u"Register Library", {file, registering, u"REGISTERED"});
    return Get(u"REGISTERED");
  }
  // The test library's own record of its registration.
  const test_support::TestRegistryKey record_{HKEY_CURRENT_USER, L"Software\\QuorvexTest_Registration"};
};

TEST_F(MaintenanceCommands, RegisterLibraryCallsTheLibrarysOwnEntries) {
  const Text library = FromWide(REGISTRATION_FIXTURE);
  EXPECT_EQ(Register(library, u"TRUE"), u"TRUE");
  EXPECT_EQ(test_support::ReadRegistryString(HKEY_CURRENT_USER, L"Software\\QuorvexTest_Registration", L"State"),
            L"registered");
  EXPECT_EQ(Register(library, u"FALSE"), u"TRUE");
  EXPECT_FALSE(test_support::RegistryKeyExists(HKEY_CURRENT_USER, L"Software\\QuorvexTest_Registration"));

  EXPECT_EQ(Register(FromWide(VERSION_FIXTURE_1_2_3_4), u"TRUE"), u"FALSE") << "no DllRegisterServer";
  EXPECT_EQ(Register(u"C:\\QuorvexMissing\\missing.dll", u"TRUE"), u"FALSE");
  EXPECT_EQ(Register(u"C:\\QuorvexMissing\\missing.tlb", u"TRUE"), u"FALSE");
}

TEST_F(MaintenanceCommands, SystemRestoreAnswersWithTheServicesStatus) {
  Run(RunSystemRestore, u"System Restore",
      {u"TRUE", u"", u"RESTORE", Text(100, u'x'), u"0", u"", u"FALSE"});
  const Text result = Get(u"RESTORE");
  // Wine has no restore-point service; Windows gives a sequence number.
  int64_t sequence = 0;
  EXPECT_TRUE(result == u"UNINSTALLED" || result == u"DISABLED" || result == u"UNKNOWN" || ParseInt64(result, sequence))
      << TextToUtf8(result);
  EXPECT_FALSE(result.empty());
  // Ending needs a sequence number; without one nothing is asked.
  Run(RunSystemRestore, u"System Restore", {u"FALSE", u"", u"RESTORE", u"", u"0", u"not a number", u"TRUE"});
  EXPECT_EQ(Get(u"RESTORE"), result) << "ending stores nothing";
}

TEST_F(MaintenanceCommands, CheckComputerConnectsToWmiUnlessCancelled) {
  struct Case {
    TextView target;
    TextView cancelled;
    TextView answer;
  };
  const Case cases[] = {
      {u".|30", u"FALSE", u"TRUE"},
      {u"", u"FALSE", u"TRUE"},  // the local computer, no time-out
      {u".|30", u"TRUE", u"FALSE"},  // a cancelled wait answers FALSE
      {u"quorvex-unreachable-host.invalid|2", u"FALSE", u"FALSE"},
  };
  for (const Case& c : cases) {
    Set(u"ZARP_IsCancelled", c.cancelled);
    Run(RunCheckComputer, u"Check Computer", {c.target, u"REACHED"});
    EXPECT_EQ(Get(u"REACHED"), c.answer) << TextToUtf8(c.target) << " cancelled " << TextToUtf8(c.cancelled);
    EXPECT_FALSE(engine.busy);
  }
  Set(u"ZARP_IsCancelled", u"FALSE");
}

}  // namespace
}  // namespace quorvex::testing

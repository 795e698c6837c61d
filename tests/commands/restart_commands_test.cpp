// The reboot commands: the resume entry they leave (quoted program, the
// command-line tail, the product's value name, RunOnce or Run, the scope of
// ALLUSERS), which the next start removes again, and the restart asked of
// Windows through the engine's restart service (a real restart would end
// the test prefix's session, so the test lends one that records).
#include "commands/restart_commands.h"

#include <windows.h>

#include "command_test_support.h"
#include "engine/runner_state.h"
#include "engine/windows/resume_entries.h"
#include "platform/wide_text.h"
#include "tests/support/registry_test_key.h"
#include "tests/support/saved_registry_value.h"

namespace quorvex::testing {
namespace {

using test_support::ReadRegistryString;
using test_support::RegistryValueOverride;

class RecordedRestart final : public SystemRestart {
 public:
  uint32_t RequestRestart() override {
    ++requests;
    return 0;
  }
  int requests = 0;
};

class RestartCommands : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    engine.services.Provide<SystemRestart>(&restart_);
    engine.runner = &runner_;
    Set(u"PRODUCTCODE", u"{1A2B3C4D-0000-4000-8000-000000000001}");
    Set(u"SFXPATH", u"C:\\Program Files\\Example Wrapper\\");
    Set(u"SFXFILE", u"setup.exe");
    Set(u"CMDLINE", u"/S LANG=1");
  }

  RecordedRestart restart_;
  RunnerState runner_;
  // The values these tests write, put back as they were afterwards.
  const RegistryValueOverride userRunOnce_{HKEY_CURRENT_USER, kRunOnceKeyPath, 0, L"1A2B3C4D", std::nullopt};
  const RegistryValueOverride userRun_{HKEY_CURRENT_USER, kRunKeyPath, 0, L"1A2B3C4D", std::nullopt};
  const RegistryValueOverride machineRunOnce_{HKEY_LOCAL_MACHINE, kRunOnceKeyPath, KEY_WOW64_32KEY, L"1A2B3C4D",
                                              std::nullopt};
};

TEST_F(RestartCommands, EachRebootCommandLeavesItsResumeEntryAndRestarts) {
  const std::wstring expected = L"\"C:\\Program Files\\Example Wrapper\\setup.exe\" /S LANG=1";
  struct Case {
    CommandHandler handler;
    TextView command;
    TextView allUsers;
    HKEY root;
    const wchar_t* key;  // nullptr: no entry
  };
  const Case cases[] = {
      {RunRebootAndResume, u"Reboot and Resume", u"FALSE", HKEY_CURRENT_USER, kRunOnceKeyPath},
      {RunRebootAndLogin, u"Reboot and Login", u"FALSE", HKEY_CURRENT_USER, kRunKeyPath},
      {RunRebootAndResume, u"Reboot and Resume", u"TRUE", HKEY_LOCAL_MACHINE, kRunOnceKeyPath},
      {RunRebootComputer, u"Reboot Computer", u"FALSE", HKEY_CURRENT_USER, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.command) + " ALLUSERS=" + TextToUtf8(c.allUsers));
    DeleteResumeEntries(u"1A2B3C4D");
    runner_ = RunnerState();
    restart_.requests = 0;
    Set(u"ALLUSERS", c.allUsers);
    Run(c.handler, c.command, {});
    EXPECT_EQ(restart_.requests, 1);
    EXPECT_TRUE(runner_.restartRequested);
    EXPECT_TRUE(runner_.endRequested) << "the script run ends";
    if (c.key != nullptr) {
      EXPECT_EQ(ReadRegistryString(c.root, c.key, L"1A2B3C4D", KEY_WOW64_32KEY), expected);
      EXPECT_GE(DeleteResumeEntries(u"1A2B3C4D"), 1) << "the next start removes it";
      EXPECT_EQ(ReadRegistryString(c.root, c.key, L"1A2B3C4D", KEY_WOW64_32KEY), std::nullopt);
    } else {
      EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kRunOnceKeyPath, L"1A2B3C4D"), std::nullopt);
      EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kRunKeyPath, L"1A2B3C4D"), std::nullopt);
    }
  }
}

}  // namespace
}  // namespace quorvex::testing

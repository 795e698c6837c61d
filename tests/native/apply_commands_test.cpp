// "Apply Changes", "Apply Patch" and "Accelerate Windows Installer" in
// native mode against a double of the apply thread: which runs they ask for,
// the result variable, LASTERROR and REBOOTCOMPUTER, the rollback after a
// cancelled delayed run, and the uninstall through a log the script named.
#include <gtest/gtest.h>

#include "native/apply_commands.h"
#include "tests/native/recording_support.h"

namespace quorvex::testing {
namespace {

class ApplyCommandsTest : public RecordingTest {
 protected:
  // Runs "Apply Changes" with result variable RESULT and the two flags.
  void ApplyChanges(const char16_t* install, const char16_t* uninstall) {
    // The command's second parameter names the result variable; the third and fourth are the
    // install and uninstall flags as text.
    const ScriptImage image = ImageOf({{u"Apply Changes", {u"", u"$RESULT$", install, uninstall}}});
    CommandContext context = ContextOf(image, 0);
    RunApplyChanges(context);
  }
};

TEST_F(ApplyCommandsTest, RunResultsBecomeTheResultTextAndLastError) {
  struct Case {
    const char* name;
    bool spoolerResult;
    int runResult;
    const char16_t* errorText;
    bool reboot;
    const char16_t* result;
    const char16_t* lastError;
  };
  const Case cases[] = {
      {"completed", true, 1, u"", false, u"COMPLETE", u"before"},
      {"completed with a file replaced at restart", true, 1, u"", true, u"REBOOT", u"before"},
      {"aborted without a reason", true, 0, u"", false, u"CANCEL", u"Setup cancelled"},
      {"cancelled under ABORTONERROR", false, 1, u"", false, u"CANCEL", u"Setup cancelled"},
      {"failed by an exception", true, -1, u"General setup failure", false, u"ERROR", u"General setup failure"},
  };
  // LASTERROR and REBOOTCOMPUTER are reset for every row so that each row shows what one run
  // changed; a success leaves LASTERROR as "before".
  for (const Case& c : cases) {
    SetVariable(u"LASTERROR", u"before", u"Test");
    SetVariable(u"REBOOTCOMPUTER", u"FALSE", u"Test");
    apply.calls.clear();
    // The outcome fields are the spooler result, the run result and its error text. A run result
    // of 1 or more with a true spooler result counts as success.
    apply.runOutcome = NativeRunOutcome{c.spoolerResult, c.runResult, c.errorText};
    apply.rebootNeeded = c.reboot;
    ApplyChanges(u"TRUE", u"FALSE");
    EXPECT_EQ(GetVariable(u"RESULT"), c.result) << c.name;
    EXPECT_EQ(GetVariable(u"LASTERROR"), c.lastError) << c.name;
    EXPECT_EQ(GetVariable(u"REBOOTCOMPUTER"), c.reboot ? u"TRUE" : u"FALSE") << c.name;
    // Failing runs stop after DELAYEDINSTALL; only a false spooler result adds the rollback, as in
    // the row cancelled under ABORTONERROR.
    const bool succeeded = c.runResult >= 1 && c.spoolerResult;
    const std::vector<Text> expected =
        succeeded ? std::vector<Text>{u"locate sources", u"DELAYEDINSTALL", u"complete"}
                  : (c.spoolerResult ? std::vector<Text>{u"locate sources", u"DELAYEDINSTALL"}
                                     : std::vector<Text>{u"locate sources", u"DELAYEDINSTALL", u"rollback"});
    EXPECT_EQ(apply.calls, expected) << c.name;
  }
}

TEST_F(ApplyCommandsTest, WithoutEitherFlagNothingRunsAndTheResultIsComplete) {
  // With both flags FALSE, no sources are located and no run is requested; only completion is
  // recorded.
  ApplyChanges(u"FALSE", u"FALSE");
  EXPECT_EQ(GetVariable(u"RESULT"), u"COMPLETE");
  EXPECT_EQ(apply.calls, (std::vector<Text>{u"complete"}));
}

TEST_F(ApplyCommandsTest, ImmediateModeRunsNoPlanAndSourcesNotFoundCancel) {
  // With DELAYUNTIL_APPLYCHANGES FALSE, even the install flag requests no run.
  SetVariable(u"DELAYUNTIL_APPLYCHANGES", u"FALSE", u"Test");
  ApplyChanges(u"TRUE", u"FALSE");
  EXPECT_EQ(GetVariable(u"RESULT"), u"COMPLETE");
  EXPECT_EQ(apply.calls, (std::vector<Text>{u"complete"}));

  SetVariable(u"DELAYUNTIL_APPLYCHANGES", u"TRUE", u"Test");
  apply.calls.clear();
  // When the sources are not found, the command stops after the search with CANCEL and a LASTERROR
  // text, without running or completing.
  apply.sourcesFound = false;
  ApplyChanges(u"TRUE", u"FALSE");
  EXPECT_EQ(GetVariable(u"RESULT"), u"CANCEL");
  EXPECT_EQ(GetVariable(u"LASTERROR"), u"Original setup sources required to complete operation, sources not found");
  EXPECT_EQ(apply.calls, (std::vector<Text>{u"locate sources"}));
}

TEST_F(ApplyCommandsTest, UninstallThroughANamedLogRemovesItAndGivesTheSettingsBack) {
  // The log sits in C:\Logs\Other while the earlier installation's log is elsewhere, so the log is
  // removed together with its folder.
  SetVariable(u"NATIVE_LOGGING", u"C:\\Logs\\Other\\product", u"Test");
  SetVariable(u"NATIVE_OLDLOG", u"C:\\Cache\\rev\\product", u"Test");
  SetVariable(u"NATIVE_ERROR", u"PROMPT", u"Test");
  SetVariable(u"NATIVE_OVERWRITE", u"NEVER", u"Test");
  apply.runOutcome = NativeRunOutcome{true, 1, u""};
  // The replay may change the settings (an older script's log); they come back.
  apply.calls.clear();
  // Uninstall only: there is no source search and no DELAYEDINSTALL, just the UNINSTALL run and
  // the log removal.
  ApplyChanges(u"FALSE", u"TRUE");
  EXPECT_EQ(GetVariable(u"RESULT"), u"COMPLETE");
  EXPECT_EQ(apply.calls, (std::vector<Text>{u"UNINSTALL", u"remove log C:\\Logs\\Other\\product with its folder"}));
  EXPECT_EQ(GetVariable(u"NATIVE_ERROR"), u"PROMPT");
  EXPECT_EQ(GetVariable(u"NATIVE_OVERWRITE"), u"NEVER");

  // The log in the folder of the earlier installation's log: only its files go.
  SetVariable(u"NATIVE_OLDLOG", u"C:\\Logs\\Other\\old", u"Test");
  apply.calls.clear();
  ApplyChanges(u"FALSE", u"TRUE");
  EXPECT_EQ(apply.calls, (std::vector<Text>{u"UNINSTALL", u"remove log C:\\Logs\\Other\\product"}));

  // A cancelled uninstall keeps the log.
  apply.runOutcome = NativeRunOutcome{true, 0, u""};
  apply.calls.clear();
  ApplyChanges(u"FALSE", u"TRUE");
  EXPECT_EQ(GetVariable(u"RESULT"), u"CANCEL");
  EXPECT_EQ(apply.calls, (std::vector<Text>{u"UNINSTALL"}));
}

TEST_F(ApplyCommandsTest, ApplyPatchInNativeModeIsAnError) {
  const ScriptImage image = ImageOf({{u"Apply Patch", {u"$PATCHRESULT$", u"x.msp"}}});
  CommandContext context = ContextOf(image, 0);
  // Native mode has no patch run: the result variable gets ERROR and the double sees no call.
  RunApplyPatch(context);
  EXPECT_EQ(GetVariable(u"PATCHRESULT"), u"ERROR");
  EXPECT_TRUE(apply.calls.empty());
}

TEST_F(ApplyCommandsTest, AccelerateWindowsInstallerSumsItsFlagsIntoTheInstallerProperties) {
  const ScriptImage image = ImageOf({{u"Accelerate Windows Installer", {u"TRUE", u"FALSE", u"TRUE"}}});
  CommandContext context = ContextOf(image, 0);
  // TRUE, FALSE and TRUE sum to 5. The command appends the property name and this value as the
  // last two entries of the installer property list.
  RunAccelerateWindowsInstaller(context);
  const auto& list = InstallerPropertyLists().PropertyList();
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[list.size() - 2], u"MSIFASTINSTALL");
  EXPECT_EQ(list.back(), u"5");
}

TEST_F(ApplyCommandsTest, RollbackIfEnabledOnlyWithTheNativeEngineAndRollbackOn) {
  // The first call has rollback disabled and the second has NATIVE_ENGINE FALSE, so neither may
  // reach the double; only both conditions together give one rollback call.
  apply.rollbackEnabled = false;
  RollbackIfEnabled(engine);
  SetVariable(u"NATIVE_ENGINE", u"FALSE", u"Test");
  apply.rollbackEnabled = true;
  RollbackIfEnabled(engine);
  EXPECT_TRUE(apply.calls.empty());
  SetVariable(u"NATIVE_ENGINE", u"TRUE", u"Test");
  RollbackIfEnabled(engine);
  EXPECT_EQ(apply.calls, (std::vector<Text>{u"rollback"}));
}

}  // namespace
}  // namespace quorvex::testing

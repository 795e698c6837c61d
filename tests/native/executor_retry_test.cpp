// The retry loop every executor's system steps go through: answers, the
// write-ahead undo element and its withdrawal, the desired-state check.
#include "native/executor_retry.h"

#include <gtest/gtest.h>

#include "recording_executor_host.h"

namespace quorvex::testing {
namespace {

// Turns a failure code into the system text RunStep puts at the head of each error prompt; code 32
// gives "system text 32", which MessageIsSystemTextTwoCarriageReturnsAndTheObject finds in the
// message.
Text SystemText(uint32_t code) { return u"system text " + IntToText(code); }

// A step that fails failures times with code, then succeeds.
struct FlakyStep {
  // Leading attempts that fail; 0 makes the first call succeed.
  int failures = 0;
  uint32_t code = 5;
  int attempts = 0;
  // Counts every call before choosing, so with failures 2 the calls give Failure, Failure, Success
  // and attempts ends at 3.
  StepAttempt operator()() {
    ++attempts;
    return attempts <= failures ? StepAttempt::Failure(code) : StepAttempt::Success();
  }
};

TEST(ExecutorRetry, AnswersDecideWhatFollowsAFailure) {
  struct Case {
    const char* name;
    std::vector<ErrorAnswer> answers;
    int failures;
    StepOutcome outcome;
    int attempts;
    // Undo elements still in the host after RunStep; 1 means the element written ahead of the step
    // was kept, 0 that it was withdrawn.
    size_t undoLeft;
  };
  // Trace of the first case: two failures each answered Retry, the third attempt succeeds, so Done
  // after 3 attempts with two prompts and the undo element kept.
  const Case cases[] = {
      {"retry then success", {ErrorAnswer::Retry, ErrorAnswer::Retry}, 2, StepOutcome::Done, 3, 1},
      {"continue withdraws the undo element", {ErrorAnswer::Continue}, 5, StepOutcome::Failed, 1, 0},
      {"retry, then continue", {ErrorAnswer::Retry, ErrorAnswer::Continue}, 5, StepOutcome::Failed, 2, 0},
      {"abort keeps it for the rollback", {ErrorAnswer::Abort}, 5, StepOutcome::Aborted, 1, 1},
      {"success asks nothing", {}, 0, StepOutcome::Done, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingExecutorHost host;
    std::vector<ScriptedError> scripted;
    // One scripted error per expected prompt, so errorPrompts must end with exactly as many
    // entries as the case has answers.
    for (ErrorAnswer answer : c.answers) scripted.push_back(ScriptedError{answer, nullptr});
    host.ScriptErrors(scripted);
    FlakyStep flaky{c.failures};
    // A null desired-state check means a failure is never treated as already done; the DeleteFile
    // is the undo element logged before the step runs.
    SystemStep step{[&] { return flaky(); }, u"C:\\Target", nullptr, DeleteFile{u"C:\\Target"}};
    EXPECT_EQ(RunStep(host, step, SystemText), c.outcome);
    EXPECT_EQ(flaky.attempts, c.attempts);
    EXPECT_EQ(host.undo.size(), c.undoLeft);
    EXPECT_EQ(host.errorPrompts.size(), c.answers.size());
  }
}

TEST(ExecutorRetry, MessageIsSystemTextTwoCarriageReturnsAndTheObject) {
  RecordingExecutorHost host;
  host.ScriptErrors({{ErrorAnswer::Continue, nullptr}});
  // One failure with code 32, answered Continue, so exactly one prompt is shown.
  FlakyStep flaky{1, 32};
  RunStep(host, SystemStep{[&] { return flaky(); }, u"HKEY_CURRENT_USER\\Key\\Value"}, SystemText);
  ASSERT_EQ(host.errorPrompts.size(), 1u);
  EXPECT_EQ(host.errorPrompts[0].message, u"system text 32\r\rHKEY_CURRENT_USER\\Key\\Value");
  EXPECT_EQ(host.errorPrompts[0].code, 32u);
}

TEST(ExecutorRetry, DesiredStateAlreadyHoldingCountsAsDone) {
  RecordingExecutorHost host;
  FlakyStep flaky{1};
  // The check returns true, so the single failure counts as Done with no prompt and the undo
  // element stays.
  SystemStep step{[&] { return flaky(); }, u"C:\\Folder", [] { return true; }, DeleteFolder{{u"C:\\Folder"}}};
  EXPECT_EQ(RunStep(host, step, SystemText), StepOutcome::Done);
  EXPECT_TRUE(host.errorPrompts.empty());
  EXPECT_EQ(host.undo.size(), 1u);
}

TEST(ExecutorRetry, CodeZeroFailsInSilence) {
  RecordingExecutorHost host;
  // A failure with code 0 asks no question and withdraws the undo element, which leaves the log
  // empty.
  FlakyStep flaky{1, 0};
  SystemStep step{[&] { return flaky(); }, u"value", nullptr, DeleteFile{u"x"}};
  EXPECT_EQ(RunStep(host, step, SystemText), StepOutcome::Failed);
  EXPECT_TRUE(host.errorPrompts.empty());
  EXPECT_TRUE(host.undo.empty());
}

TEST(ExecutorRetry, AnUndoLogThatRefusesKeepsTheChangeFromBeingMade) {
  RecordingExecutorHost host;
  // The refused log stops the step from ever running (attempts stays 0) and is reported with
  // kUndoLogFailedCode.
  host.RefuseUndoLog(true);
  host.ScriptErrors({{ErrorAnswer::Continue, nullptr}});
  FlakyStep flaky{0};
  SystemStep step{[&] { return flaky(); }, u"C:\\File", nullptr, DeleteFile{u"C:\\File"}};
  EXPECT_EQ(RunStep(host, step, SystemText), StepOutcome::Failed);
  EXPECT_EQ(flaky.attempts, 0);
  ASSERT_EQ(host.errorPrompts.size(), 1u);
  EXPECT_EQ(host.errorPrompts[0].code, kUndoLogFailedCode);
}

}  // namespace
}  // namespace quorvex::testing

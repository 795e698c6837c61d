#include "native/executor_retry.h"

namespace quorvex {

Text StepErrorMessage(TextView systemText, TextView object) {
  Text message(systemText);
  message += u"\r\r";
  message += object;
  return message;
}

StepOutcome RunStep(ExecutorHost& host, const SystemStep& step,
                    const std::function<Text(uint32_t)>& systemText) {
  bool logged = false;
  for (;;) {
    StepAttempt attempt = StepAttempt::Failure(kUndoLogFailedCode);
    if (!step.undo || logged || (logged = host.LogUndo(*step.undo))) attempt = step.attempt();
    if (attempt.succeeded) return StepOutcome::Done;
    if (step.desiredStateHolds && step.desiredStateHolds()) return StepOutcome::Done;

    ErrorAnswer answer = ErrorAnswer::Continue;
    if (attempt.errorCode != 0) {
      const Text text = attempt.message.empty() ? systemText(attempt.errorCode) : attempt.message;
      answer = host.NativeErrorProcessor(StepErrorMessage(text, step.object), attempt.errorCode);
    }
    if (answer == ErrorAnswer::Retry) continue;
    // The change never happened: uninstall must not undo it. After an abort
    // the element stays, so that the rollback that follows also takes back
    // whatever part of the step did happen (keys created on the way).
    if (answer == ErrorAnswer::Continue && logged) host.UnlogLast();
    return answer == ErrorAnswer::Abort ? StepOutcome::Aborted : StepOutcome::Failed;
  }
}

}  // namespace quorvex

// The retry loop every executor runs its system steps through: the step is
// tried; when it fails and the desired state does not already hold, the
// user (or the NATIVE_ERROR policy) is asked through NativeErrorProcessor
// with the system's text for the error, two carriage returns and the object
// the step works on; the step is tried again while the answer is Retry.
// An undo element given with the step is logged (write-ahead) before the
// first attempt and withdrawn again when the step finally failed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "native/action_executor.h"
#include "platform/text.h"

namespace quorvex {

// The result of one attempt: the system's error code when it failed.
struct StepAttempt {
  bool succeeded = true;
  uint32_t errorCode = 0;  // 0 with a failure: continue at once, nothing logged or asked
  // The failure's own message, shown instead of the system's text for the
  // code (a shell link's error, for example); "" for the system's text.
  Text message;

  static StepAttempt Success() { return StepAttempt{}; }
  static StepAttempt Failure(uint32_t code, Text message = Text()) {
    return StepAttempt{false, code, std::move(message)};
  }
};

enum class StepOutcome {
  Done,     // the step succeeded, or its desired state already held
  Failed,   // it failed and the answer was Continue: the action goes on without it
  Aborted,  // the answer was Abort: the action ends with false
};

// The code a step reports when its undo element could not be logged: the
// change is not made ("write fault").
inline constexpr uint32_t kUndoLogFailedCode = 29;

struct SystemStep {
  SystemStep(std::function<StepAttempt()> attemptStep, Text objectText,
             std::function<bool()> holds = nullptr, std::optional<UndoAction> undoAction = std::nullopt)
      : attempt(std::move(attemptStep)),
        object(std::move(objectText)),
        desiredStateHolds(std::move(holds)),
        undo(std::move(undoAction)) {}

  std::function<StepAttempt()> attempt;
  // The object the message names (a path, a registry value, ...).
  Text object;
  // Whether the effect the step wants is already there after a failure (the
  // folder exists, the value is gone); empty: no such check.
  std::function<bool()> desiredStateHolds;
  // Logged before the first attempt; withdrawn (UnlogLast) when the step
  // finally fails.
  std::optional<UndoAction> undo;
};

// The message NativeErrorProcessor shows: systemText, two carriage returns,
// the object.
Text StepErrorMessage(TextView systemText, TextView object);

// Runs step through the retry loop. systemText gives the system's message
// for an error code (FormatMessage on Windows).
StepOutcome RunStep(ExecutorHost& host, const SystemStep& step,
                    const std::function<Text(uint32_t)>& systemText);

}  // namespace quorvex

// The replay of undo elements for uninstall and rollback: from the newest to
// the oldest, each element undone through the native thread's executors. A
// failing element is logged and the replay goes on; an abort answer stops
// it; a cancel stops an uninstall but never a rollback. The weights drive the
// progress bar, which runs backwards during a rollback.
#pragma once

#include <cstdint>

#include "native/native_log_runs.h"
#include "platform/text.h"

namespace quorvex {

enum class UndoOutcome {
  Done,    // the object is back as it was (or was already gone)
  Failed,  // the step failed and the error policy said continue: logged, the replay goes on
  Abort,   // the error policy said abort: the replay stops with result 0
};

struct UndoStepResult {
  UndoOutcome outcome = UndoOutcome::Done;
  // The progress text of the step when it depends on the machine (the new
  // text of an environment variable or INI key); "" for the element's own
  // text (UndoProgressText).
  Text progressText;
};

// What the replay needs from the native thread.
class UndoReplayHost {
 public:
  virtual ~UndoReplayHost() = default;
  // Before the first element: keep NATIVE_PROGRESS, the bitness mode and the
  // progress maximum, set NATIVE_PROGRESS to "0" and the maximum to
  // progressMaximum (the sum of the weights to be replayed).
  virtual void BeginReplay(uint64_t progressMaximum) = 0;
  // After the last one, on every path: put back what BeginReplay kept.
  virtual void EndReplay() = 0;
  // Undoes one element in its own bitness mode (registry view and
  // file-system redirection selected for element.bitness), writing the
  // step's own lines to the execution log and asking NativeErrorProcessor
  // about failures. runCompleted tells whether the element's run completed
  // (see RestoreFile).
  virtual UndoStepResult Undo(const UndoElement& element, bool runCompleted) = 0;
  // NativeProgress: false when the thread has been told to stop.
  virtual bool NativeProgress(TextView text, uint64_t units) = 0;
  virtual void WriteLogLine(TextView line) = 0;
};

// Replays the selection backwards: 1 when every item was met, 0 when an
// abort (or, when cancelStops, a cancel) stopped it.
int ReplayUndoElements(const ReplaySelection& selection, bool cancelStops, UndoReplayHost& host);

}  // namespace quorvex

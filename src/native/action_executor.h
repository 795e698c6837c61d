// The seam between the native thread (TNativeThread: progress, prompts, the
// undo log, the run's flags) and the executors that change the machine, one
// per installation command. The thread implements ExecutorHost; each
// executor reads its record's fields and works only through the host and
// the system, so the executors can be exercised against a real machine with
// a host that answers the prompts from a table.
//
// The common frame (the opening and closing log lines, selecting the
// record's bitness mode) is the host's: an executor runs only the steps of
// its kind and returns whether the script may go on.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "native/undo_element.h"
#include "platform/bitness_view.h"
#include "platform/text.h"

namespace quorvex {

struct EngineState;

// The answer of NativeErrorProcessor to a failed step.
enum class ErrorAnswer {
  Retry,     // try the step again
  Continue,  // the step counts as failed; the action goes on
  Abort,     // the action ends with false
};

// The answer of NativeOverwriteProcessor for one payload file.
enum class OverwriteAnswer {
  Copy,   // copy the file onto the existing target (or the target is absent)
  Skip,   // leave the target as it is; the file is neither copied nor logged
  Abort,  // skip and end the action with false (the user cancelled)
};

class ExecutorHost {
 public:
  virtual ~ExecutorHost() = default;

  virtual EngineState& Engine() = 0;
  // The bitness mode of the record being executed (its registry view and
  // file-system redirection are already selected by the frame).
  virtual BitnessMode Bitness() const = 0;

  // NativeProgress: adds units to NATIVE_PROGRESS and shows text ("$IGNORE$"
  // keeps the shown text). False when the thread has been told to stop:
  // the executor treats it as a cancellation of its action.
  virtual bool NativeProgress(TextView text, uint64_t units) = 0;
  // Copy progress is counted in bytes while the run is delayed or the
  // action asked for it (byte-progress flag, "Install Files").
  virtual bool CountsCopiedBytes() const = 0;
  virtual void SetByteProgress(bool on) = 0;
  // NATIVE_PROGRESS_BACKUP <- NATIVE_PROGRESS before a copy, and back after
  // a failed one.
  virtual void BackUpProgress() = 0;
  virtual void RestoreProgressBackup() = 0;

  // NativeErrorProcessor: message is the system's text for errorCode, two
  // carriage returns and the object concerned. Code 0 answers Continue at
  // once with nothing logged.
  virtual ErrorAnswer NativeErrorProcessor(TextView message, uint32_t errorCode) = 0;
  // NativeOverwriteProcessor: the decision table over NATIVE_OVERWRITE,
  // NATIVE_OVERWRITE_OLDER and IsSourceNewer, asking the user where it says
  // so. An absent target answers Copy.
  virtual OverwriteAnswer NativeOverwriteProcessor(TextView source, TextView target) = 0;

  // The undo log, write-ahead: true once the element is safely logged (or
  // logging is switched off), so the change it undoes may be made. False:
  // the change must not be made; the step fails.
  virtual bool LogUndo(UndoAction action) = 0;
  // The last logged element stands for no change (its step failed for good).
  virtual void UnlogLast() = 0;
  // Several elements written in one batch ahead of their changes: true once
  // all of them are safely logged (or logging is switched off). False: none
  // of them is logged and none of their changes may be made.
  virtual bool LogUndoBatch(const std::vector<UndoAction>& actions) = 0;
  // UnlogLast for the last count elements, safely written before it
  // returns (a change may then be made that those elements must not undo).
  // False when that could not be written.
  virtual bool UnlogLastDurably(size_t count) = 0;

  // One line of the execution log, written as given (with its indent).
  virtual void WriteLogLine(TextView line) = 0;

  // Runs a nested action ("Create Folder" with one field, "Write Registry"
  // through WriteRegistryStep) in the frame, with its own log lines.
  virtual bool ExecuteNested(TextView command, const std::vector<Text>& fields) = 0;

  // A file had to be replaced at the next restart: the run reports REBOOT.
  virtual void SetRebootNeeded() = 0;
  // The engine cache folder of the current revision (ends with a
  // backslash), where TempMoveName picks its "move.N" names; created by the
  // caller when missing.
  virtual Text RevisionCacheFolder() = 0;
  // The folder the payload files are read from (DATADIR), with a trailing
  // backslash.
  virtual Text SourceFolder() = 0;
};

// One executor: the steps of its kind for the record's fields (0-based).
// True: the script may go on; false: the action was aborted or cancelled.
using ActionExecutor = std::function<bool(ExecutorHost& host, const std::vector<Text>& fields)>;

}  // namespace quorvex

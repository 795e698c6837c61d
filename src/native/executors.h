// The executors of the installation commands and of the undo elements, as
// the native thread finds them. Implemented by the Windows part of the
// native engine (the *_windows.cpp executor units).
#pragma once

#include "native/action_executor.h"
#include "native/undo_element.h"
#include "native/undo_replay.h"
#include "platform/text.h"

namespace quorvex {

// ExecuteAction's table: the executor of command, or nullptr when none is
// built for it (the thread then fails the action with a clear error).
const ActionExecutor* FindActionExecutor(TextView command);

// Undoes one element on the machine, in the host's frame (the element's
// bitness mode already selected): the step's own log lines, failures put to
// NativeErrorProcessor. runCompleted: whether the run that logged the element
// completed (RestoreFile tells rollback from uninstall by it).
UndoStepResult UndoOnMachine(ExecutorHost& host, const UndoElement& element, bool runCompleted);

// Once the run that logged element has completed, the old file a "Restore
// File" element kept for a rollback is no longer needed: it is deleted, or
// deleted at the next restart when it is still in use. Other kinds: nothing.
void DiscardKeptCopy(const UndoElement& element);

}  // namespace quorvex

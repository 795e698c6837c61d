// The undo step of each kind of undo element, as UndoOnMachine dispatches
// them (undo_executors_windows.cpp).
#pragma once

#include "native/action_executor.h"
#include "native/executor_retry.h"
#include "native/undo_element.h"
#include "native/undo_replay.h"

namespace quorvex {

UndoStepResult UndoDeleteRegistryValue(ExecutorHost& host, const DeleteRegistryValue& element);
UndoStepResult UndoRestoreRegistryValue(ExecutorHost& host, const RestoreRegistryValue& element);
UndoStepResult UndoDeleteFolder(ExecutorHost& host, const DeleteFolder& element);

UndoOutcome AsUndoOutcome(StepOutcome outcome);

// The outcome of a whole undo step from the outcomes of its system steps:
// the worst one counts.
UndoOutcome Worse(UndoOutcome left, UndoOutcome right);

}  // namespace quorvex

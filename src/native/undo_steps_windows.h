// The undo step of each kind of undo element, as UndoOnMachine dispatches
// them (undo_executors_windows.cpp).
#pragma once

// Before the engine's headers, so that the undo kind DeleteFile keeps its
// name (undo_element.h lifts the system's macro of that name).
#include <windows.h>

#include "native/action_executor.h"
#include "native/executor_retry.h"
#include "native/undo_element.h"
#include "native/undo_replay.h"

namespace quorvex {

UndoStepResult UndoDeleteRegistryValue(ExecutorHost& host, const DeleteRegistryValue& element);
UndoStepResult UndoRestoreRegistryValue(ExecutorHost& host, const RestoreRegistryValue& element);
UndoStepResult UndoDeleteFolder(ExecutorHost& host, const DeleteFolder& element);
UndoStepResult UndoDeleteFile(ExecutorHost& host, const DeleteFile& element);
// runCompleted: uninstall (the installed file goes) rather than rollback
// (the kept copy comes back).
UndoStepResult UndoRestoreFile(ExecutorHost& host, const RestoreFile& element, bool runCompleted);
UndoStepResult UndoUnregisterFile(ExecutorHost& host, const UnregisterFile& element);
UndoStepResult UndoUnshareFile(ExecutorHost& host, const UnshareFile& element);
UndoStepResult UndoDeleteEnvironment(ExecutorHost& host, const DeleteEnvironment& element);
UndoStepResult UndoRestoreEnvironment(ExecutorHost& host, const RestoreEnvironment& element);
UndoStepResult UndoRemoveIniEntry(ExecutorHost& host, const RemoveIniEntry& element);
UndoStepResult UndoRestoreIniEntry(ExecutorHost& host, const RestoreIniEntry& element);
UndoStepResult UndoDeleteService(ExecutorHost& host, const DeleteService& element);

UndoOutcome AsUndoOutcome(StepOutcome outcome);

// The outcome of a whole undo step from the outcomes of its system steps:
// the worst one counts.
UndoOutcome Worse(UndoOutcome left, UndoOutcome right);

}  // namespace quorvex

// The Windows headers first: the undo kind DeleteFile keeps its name.
#include "native/undo_steps_windows.h"

#include "native/executor_assembly_windows.h"
#include "native/executor_odbc_windows.h"
#include "native/executors.h"
#include "native/overloaded.h"

namespace quorvex {

// Done and Failed map directly. Aborted, and any value that matches no case, become Abort.
UndoOutcome AsUndoOutcome(StepOutcome outcome) {
  switch (outcome) {
    case StepOutcome::Done:
      return UndoOutcome::Done;
    case StepOutcome::Failed:
      return UndoOutcome::Failed;
    case StepOutcome::Aborted:
      break;
  }
  return UndoOutcome::Abort;
}

// Abort outranks Failed, which outranks Done. For example, Worse(Failed, Done) is Failed and
// Worse(Failed, Abort) is Abort. Callers use this to combine the sub-steps of one element into a
// single outcome.
UndoOutcome Worse(UndoOutcome left, UndoOutcome right) {
  if (left == UndoOutcome::Abort || right == UndoOutcome::Abort) return UndoOutcome::Abort;
  if (left == UndoOutcome::Failed || right == UndoOutcome::Failed) return UndoOutcome::Failed;
  return UndoOutcome::Done;
}

// Dispatches each kind to its own undo function and returns that function's result unchanged. Only
// RestoreFile receives runCompleted, since it alone behaves differently for uninstall versus
// rollback.
UndoStepResult UndoOnMachine(ExecutorHost& host, const UndoElement& element, bool runCompleted) {
  return std::visit(
      Overloaded{
          [&](const DeleteRegistryValue& value) { return UndoDeleteRegistryValue(host, value); },
          [&](const RestoreRegistryValue& value) { return UndoRestoreRegistryValue(host, value); },
          [&](const DeleteFolder& folder) { return UndoDeleteFolder(host, folder); },
          [&](const DeleteFile& file) { return UndoDeleteFile(host, file); },
          [&](const RestoreFile& file) { return UndoRestoreFile(host, file, runCompleted); },
          [&](const UnregisterFile& file) { return UndoUnregisterFile(host, file); },
          [&](const UnshareFile& file) { return UndoUnshareFile(host, file); },
          [&](const DeleteEnvironment& variable) { return UndoDeleteEnvironment(host, variable); },
          [&](const RestoreEnvironment& variable) { return UndoRestoreEnvironment(host, variable); },
          [&](const RemoveIniEntry& entry) { return UndoRemoveIniEntry(host, entry); },
          [&](const RestoreIniEntry& entry) { return UndoRestoreIniEntry(host, entry); },
          [&](const RemoveAssembly& assembly) { return UndoRemoveAssembly(host, assembly); },
          [&](const DeleteService& service) { return UndoDeleteService(host, service); },
          [&](const DeleteOdbcDriver& driver) { return UndoDeleteOdbcDriver(host, driver); },
          [&](const RemoveOdbcDsn& source) { return UndoRemoveOdbcDsn(host, source); },
      },
      element.action);
}

}  // namespace quorvex

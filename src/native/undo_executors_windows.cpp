#include "native/executors.h"
#include "native/overloaded.h"
#include "native/undo_steps_windows.h"

namespace quorvex {
namespace {

// The kinds this engine does not carry out (services, ODBC, the assembly
// cache): the replay logs that and goes on.
UndoStepResult NotAvailable(ExecutorHost& host, const UndoAction& action) {
  host.WriteLogLine(u"          < " + Text(UndoKindName(action)) + u" is not available in this build >");
  return UndoStepResult{UndoOutcome::Failed, Text()};
}

}  // namespace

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

UndoOutcome Worse(UndoOutcome left, UndoOutcome right) {
  if (left == UndoOutcome::Abort || right == UndoOutcome::Abort) return UndoOutcome::Abort;
  if (left == UndoOutcome::Failed || right == UndoOutcome::Failed) return UndoOutcome::Failed;
  return UndoOutcome::Done;
}

UndoStepResult UndoOnMachine(ExecutorHost& host, const UndoElement& element, bool runCompleted) {
  (void)runCompleted;
  return std::visit(Overloaded{
                        [&](const DeleteRegistryValue& value) { return UndoDeleteRegistryValue(host, value); },
                        [&](const RestoreRegistryValue& value) { return UndoRestoreRegistryValue(host, value); },
                        [&](const DeleteFolder& folder) { return UndoDeleteFolder(host, folder); },
                        [&](const auto&) { return NotAvailable(host, element.action); },
                    },
                    element.action);
}

}  // namespace quorvex

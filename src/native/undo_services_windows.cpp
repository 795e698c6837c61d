// "Delete Service": the service a run created is stopped (a running service
// marked for deletion would stay in the service database until it stops)
// and deleted; one that is gone already counts as deleted.
#include "native/service_control_windows.h"
#include "native/undo_steps_windows.h"
#include "native/executor_windows_support.h"
#include "platform/wide_text.h"

namespace quorvex {

UndoStepResult UndoDeleteService(ExecutorHost& host, const DeleteService& element) {
  const Text& name = element.name;
  ServiceHandle manager;
  ServiceHandle service;
  bool gone = false;
  const StepOutcome outcome = RunSystemStep(
      host, SystemStep{[&] {
                         if (!manager) manager = ServiceHandle(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
                         if (!manager) return StepAttempt::Failure(GetLastError());
                         service = ServiceHandle(OpenServiceW(manager.Get(), Wide(name), SERVICE_ALL_ACCESS));
                         if (!service) {
                           const DWORD error = GetLastError();
                           gone = error == ERROR_SERVICE_DOES_NOT_EXIST;
                           return StepAttempt::Failure(error);
                         }
                         // A rollback is not cancelled: the wait runs to its bound.
                         const uint32_t stopped = StopServiceAndWait(service.Get(), [] { return true; });
                         if (stopped != 0) return StepAttempt::Failure(stopped);
                         if (!::DeleteService(service.Get()) && GetLastError() != ERROR_SERVICE_MARKED_FOR_DELETE) {
                           return StepAttempt::Failure(GetLastError());
                         }
                         return StepAttempt::Success();
                       },
                       name, [&] { return gone; }});
  if (outcome == StepOutcome::Done && !gone) host.WriteLogLine(u"          < " + name + u" >");
  return UndoStepResult{AsUndoOutcome(outcome), Text()};
}

}  // namespace quorvex

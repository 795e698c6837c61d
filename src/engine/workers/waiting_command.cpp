/*
 * Runs one worker thread for a command under the engine's busy flag, then applies the cancellation
 * rules once the wait is over and acts on them: the message through the waiting display, rollback,
 * and the end of the run. The outcome collects what happened for the caller.
 */
#include "engine/workers/waiting_command.h"

#include "engine/busy_scope.h"
#include "engine/runner_state.h"
#include "engine/workers/cancel_rules.h"
#include "engine/workers/progress_report.h"
#include "engine/workers/waiting_display.h"

namespace quorvex {

WaitingCommandOutcome RunWorkerAndWait(CommandContext& context, WorkerThread& worker, TextView cancelOrigin) {
  EngineState& engine = context.engine;
  WaitingCommandOutcome outcome;
  {
    // The busy scope closes before the cancel rules run, so the message box and rollback happen
    // with the engine no longer busy.
    BusyScope busy(engine);
    ResetProgressText(GetTickCount64());
    WaitingDisplay* display = engine.services.Find<WaitingDisplay>();
    if (display != nullptr) {
      worker.SetWakeWindows(static_cast<HWND>(display->PageWindow()), static_cast<HWND>(display->ApplicationWindow()));
    }
    // A worker that cannot start returns at once with every flag false, skipping the cancel rules.
    if (!worker.Start()) return outcome;
    outcome.started = true;

    WorkerWaitOptions options;
    // Silent runs do not pump messages while waiting.
    options.processMessages = !engine.silent;
    options.watchdogInterval = engine.watchdogInterval;
    const WorkerWaitResult wait = WaitForWorker(worker, options);
    outcome.abandoned = wait.abandoned;
    if (wait.failedWaits > 0) {
      context.Trace(u"waiting for the worker failed " + IntToText(wait.failedWaits) + u" times (error " +
                    IntToText(static_cast<int64_t>(wait.lastWaitError)) + u")");
    }
  }

  const CancelFollowUp followUp = ApplyCancelRules(engine.silent, cancelOrigin);
  outcome.cancelled = followUp.cancelled;
  if (followUp.showCancelledMessage) {
    if (WaitingDisplay* display = engine.services.Find<WaitingDisplay>()) display->ShowSetupCancelled();
  }
  if (followUp.endScript) {
    if (CancelRollback* rollback = engine.services.Find<CancelRollback>()) rollback->RollbackIfEnabled();
    if (engine.runner != nullptr) engine.runner->EndRun();
    outcome.scriptEnded = true;
  }
  return outcome;
}

}  // namespace quorvex

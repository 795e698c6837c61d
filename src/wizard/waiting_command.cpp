#include "wizard/waiting_command.h"

#include "commands/command_services.h"
#include "engine/runner_state.h"
#include "wizard/cancel_rules.h"
#include "wizard/progress_report.h"

namespace quorvex {
namespace {

// The engine's busy flag, set while a command waits for its worker; cleared
// on every way out, errors included.
class BusyScope {
 public:
  explicit BusyScope(EngineState& engine) : engine_(engine), before_(engine.busy) { engine_.busy = true; }
  ~BusyScope() { engine_.busy = before_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  EngineState& engine_;
  bool before_;
};

}  // namespace

WaitingCommandOutcome RunWorkerAndWait(CommandContext& context, WorkerThread& worker, TextView cancelOrigin) {
  EngineState& engine = context.engine;
  WaitingCommandOutcome outcome;
  {
    BusyScope busy(engine);
    ResetProgressText(GetTickCount64());
    if (engine.display != nullptr) {
      worker.SetWakeWindows(static_cast<HWND>(engine.display->PageWindow()),
                            static_cast<HWND>(engine.display->ApplicationWindow()));
    }
    if (!worker.Start()) return outcome;
    outcome.started = true;

    WorkerWaitOptions options;
    options.processMessages = !engine.silent;
    options.watchdogInterval = engine.watchdogInterval;
    const WorkerWaitResult wait = WaitForWorker(worker, options);
    outcome.forciblyEnded = wait.forciblyEnded;
  }

  const CancelFollowUp followUp = ApplyCancelRules(engine.silent, cancelOrigin);
  outcome.cancelled = followUp.cancelled;
  if (followUp.showCancelledMessage && engine.display != nullptr) engine.display->ShowSetupCancelled();
  if (followUp.endScript) {
    // The native engine's rollback of recorded changes joins here once the
    // setup has any; until then ending the script is all there is to do.
    if (engine.runner != nullptr) engine.runner->EndRun();
    outcome.scriptEnded = true;
  }
  return outcome;
}

}  // namespace quorvex

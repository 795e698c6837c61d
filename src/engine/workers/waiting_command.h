// A command that hands its work to a worker thread and waits for it: the
// engine's busy flag is set for the wait, the progress text is reset, the
// worker runs and is waited for (worker_wait.h), and a cancel by the user
// then follows the cancellation rules (cancel_rules.h): "Setup cancelled" is
// shown when interactive, and ABORTONERROR ends the script.
#pragma once

#include "engine/command_context.h"
#include "engine/workers/worker_wait.h"

namespace quorvex {

struct WaitingCommandOutcome {
  bool started = false;        // false: no worker thread could be created
  bool cancelled = false;      // the user cancelled during the wait
  bool abandoned = false;      // the watchdog gave the worker up: a failed worker
  bool scriptEnded = false;    // the cancel ended the script (ABORTONERROR)
};

// cancelOrigin is the origin ABORTEDONERROR gets when a cancel is accepted
// without ending the script (e.g. "Cancel at Find-Files Time").
// The watchdog's period is the engine's watchdogInterval. Wait calls that
// failed are written to the command's trace: the wait went on regardless.
WaitingCommandOutcome RunWorkerAndWait(CommandContext& context, WorkerThread& worker, TextView cancelOrigin);

}  // namespace quorvex

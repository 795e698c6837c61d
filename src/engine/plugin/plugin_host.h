// The plug-in host: runs one plug-in command. The library's entry runs on a
// worker thread with all variables as comma text; the calling (user-interface)
// thread keeps processing window messages and watches for a cancel, and the
// comma text the plug-in answers is stored into the variable store.
//
// The call waits for its worker like every command that waits for one
// (engine/workers/worker_wait.h). A plug-in that crashes ends only its worker
// thread; one that does not stop after a cancel is abandoned like any worker
// (engine/workers/worker_thread.h), and its library stays loaded, since the
// abandoned thread may still be running its code.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>

#include "engine/command_context.h"
#include "engine/workers/cancel_rules.h"
#include "platform/text.h"

namespace quorvex {

// The origin of the ABORTEDONERROR assignment after a cancelled call.
inline constexpr TextView kOriginPluginCancel = u"Cancel at Plug-In Time";

struct PluginCall {
  // Full path of the plug-in library (no search is made).
  Text libraryPath;
  // Parameter 1 of the plug-in command line, handed over as it is.
  Text parameter;
  // Owner window for what the plug-in shows; null in a silent run.
  HWND window = nullptr;
  // Whether the user has cancelled, asked on the calling thread between
  // wait steps. Unset: IsTrue(ZARP_IsCancelled).
  std::function<bool()> isCancelled;
  // Interactive runs process window messages while they wait; silent runs
  // only wait for the worker.
  bool processMessages = true;
  // After a cancel, a worker that reports no progress for this long is
  // abandoned.
  std::chrono::milliseconds watchdogInterval{5000};
  // After a cancel, a worker is abandoned after this long whatever it
  // reports: a plug-in's code is not the engine's, and one that keeps
  // reporting without ever stopping must not hold the setup for ever.
  std::chrono::milliseconds cancelLimit{60000};
};

enum class PluginCallStatus {
  Completed,    // the answer (possibly none) is stored
  Failed,       // the plug-in reported failure: variables unchanged
  Cancelled,    // the user cancelled and the plug-in returned: variables unchanged
  Abandoned,    // the user cancelled and the plug-in did not stop: variables unchanged
  LoadFailed,   // the library could not be loaded
  EntryMissing, // the library has neither entry
  Crashed,      // the plug-in raised an exception nothing handled
  BrokenAnswer  // the plug-in broke the length protocol
};

struct PluginCallResult {
  PluginCallStatus status = PluginCallStatus::Completed;
  // The plug-in's negative result (Failed), or the exception code (Crashed).
  int64_t code = 0;
  // Whether the wide entry was called (else the ANSI one); set once an entry was found.
  bool wideEntry = false;
  // For every status but Completed: what happened, naming the library.
  Text message;
};

// Loads the library, calls its entry with the two-call protocol on a worker
// thread, waits as described above and stores the answer. Resets the
// worker progress text first; the plug-in's progress goes to the reserved
// progress variables.
PluginCallResult CallPlugin(const PluginCall& call);

// What the runner does after a plug-in command whose wait saw a cancel.
using PluginCancelFollowUp = CancelFollowUp;

// The plug-in command as the runner runs it: the busy flag set for the
// call, CallPlugin (messages processed unless the engine is silent), then
// the cancellation rules of a waiting command (ZARP_IsCancelled true: with
// ABORTONERROR the script ends, otherwise ABORTEDONERROR becomes "TRUE").
// Throws EEngineError when the library cannot be loaded, has no entry,
// crashes or breaks the protocol; a failed, cancelled or abandoned call
// returns with its message for the execution log.
struct PluginCommandOutcome {
  PluginCallResult call;
  PluginCancelFollowUp followUp;
};
PluginCommandOutcome RunPluginCommand(EngineState& engine, const PluginCall& call);

// The cancellation rules alone, for a wait that has ended.
PluginCancelFollowUp ApplyPluginCancelRules(bool silent);

}  // namespace quorvex

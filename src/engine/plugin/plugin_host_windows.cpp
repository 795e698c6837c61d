#include <chrono>
#include <memory>

#include "engine/engine_error.h"
#include "engine/plugin/plugin_host.h"
#include "engine/plugin/plugin_library.h"
#include "engine/plugin/plugin_worker.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "engine/workers/worker_wait.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

using Clock = std::chrono::steady_clock;

// How often the waiting thread looks at the cancel state when no message
// wakes it.
constexpr DWORD kWaitStepMilliseconds = 50;

enum class WaitEnd { WorkerEnded, GivenUp };

std::string ToAnsi(TextView text) {
  if (text.empty()) return std::string();
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int units = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(CP_ACP, 0, wide, units, nullptr, 0, nullptr, nullptr);
  std::string converted(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, units, converted.data(), length, nullptr, nullptr);
  return converted;
}

Text FromAnsi(const std::string& text) {
  if (text.empty()) return Text();
  const int units = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), units, nullptr, 0);
  Text converted(static_cast<size_t>(length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), units, reinterpret_cast<wchar_t*>(converted.data()), length);
  return converted;
}

Text HexText(uint64_t value, int digits) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  Text text;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text.push_back(kDigits[(value >> shift) & 0xF]);
  return u"0x" + text;
}

// Waits for the worker. Once the user has cancelled, the worker is asked to
// stop and watched: a worker that reports no progress for a whole watchdog
// interval (ZARP_LastDelegateTick unchanged since ZARP_LastActiveTick was
// taken), or that is still running when the cancel limit has passed, is given
// up.
WaitEnd WaitForWorker(HANDLE thread, PluginWorkerState& state, const PluginCall& call, bool& cancelSeen) {
  const std::function<bool()> isCancelled =
      call.isCancelled ? call.isCancelled : [] { return IsTrue(GetVariable(u"ZARP_IsCancelled")); };
  QuitRequestKeeper quit;
  Watchdog watchdog(call.watchdogInterval);
  Clock::time_point cancelTime;
  WaitEnd end = WaitEnd::WorkerEnded;
  for (;;) {
    if (WaitStep(&thread, 1, kWaitStepMilliseconds, call.processMessages, quit)) break;

    const Clock::time_point now = Clock::now();
    if (!cancelSeen && isCancelled()) {
      cancelSeen = true;
      state.stopRequested.store(true);
      watchdog.Arm(now);
      cancelTime = now;
    }
    if (!cancelSeen) continue;
    if (now - cancelTime >= call.cancelLimit || watchdog.WorkerStalled(now)) {
      end = WaitEnd::GivenUp;
      break;
    }
  }
  return end;
}

PluginCallResult Outcome(PluginCallStatus status, Text message, int64_t code = 0) {
  PluginCallResult result;
  result.status = status;
  result.message = std::move(message);
  result.code = code;
  return result;
}

}  // namespace

PluginCallResult CallPlugin(const PluginCall& call) {
  const Text& path = call.libraryPath;
  Text loadError;
  PluginLibrary library = LoadPluginLibrary(path, loadError);
  if (!library.IsLoaded()) return Outcome(PluginCallStatus::LoadFailed, loadError);

  // The state is shared with the worker; it is released only once the
  // worker has ended, or never when the worker is given up.
  auto state = std::make_unique<PluginWorkerState>();
  state->entry = library.FindEntry();
  if (!state->entry.Found()) {
    return Outcome(PluginCallStatus::EntryMissing,
                   u"Plug-in library has no entry " + AsciiText(QVX_PLUGIN_ENTRY_WIDE) + u" or " +
                       AsciiText(QVX_PLUGIN_ENTRY_ANSI) + u": " + path);
  }
  const bool wide = state->entry.wide != nullptr;
  state->window = call.window;
  const Text variables = GetAllAsText();
  if (wide) {
    state->wideVariables = WideCopy(variables);
    state->wideParameter = WideCopy(call.parameter);
  } else {
    state->ansiVariables = ToAnsi(variables);
    state->ansiParameter = ToAnsi(call.parameter);
  }

  const Text noText;
  ReportPluginProgress(QVX_PROGRESS_KEEP_POSITION, &noText);
  ThreadHandle thread(StartPluginWorker(*state));
  if (!thread.Get()) {
    return Outcome(PluginCallStatus::Failed,
                   u"No worker thread could be started for plug-in library " + path + u" (error " +
                       IntToText(GetLastError()) + u")");
  }

  bool cancelSeen = false;
  if (WaitForWorker(thread.Get(), *state, call, cancelSeen) == WaitEnd::GivenUp) {
    state->givenUp.store(true);
    // The worker may still run the library's code and touch its state.
    library.KeepLoaded();
    state.release();
    PluginCallResult result = Outcome(PluginCallStatus::Abandoned,
                                      u"Plug-in library did not stop after the cancel and was abandoned: " + path);
    result.wideEntry = wide;
    return result;
  }

  PluginCallResult result;
  if (state->crash.crashed.load(std::memory_order_acquire)) {
    result = Outcome(PluginCallStatus::Crashed,
                     u"Plug-in library crashed with exception " + HexText(state->crash.exceptionCode, 8) + u" at " +
                         HexText(reinterpret_cast<uintptr_t>(state->crash.exceptionAddress), sizeof(void*) * 2) +
                         u": " + path,
                     state->crash.exceptionCode);
  } else if (state->outcome == WorkerOutcome::Broken) {
    result = Outcome(PluginCallStatus::BrokenAnswer,
                     u"Plug-in library " + AsciiText(state->brokenReason) + u": " + path);
  } else if (cancelSeen) {
    result = Outcome(PluginCallStatus::Cancelled, u"Plug-in call cancelled: " + path);
  } else if (state->outcome == WorkerOutcome::Failed) {
    result = Outcome(PluginCallStatus::Failed,
                     u"Plug-in library reported failure " + IntToText(state->code) + u": " + path, state->code);
  } else if (state->outcome == WorkerOutcome::Answered) {
    SetAllFromText(wide ? FromWide(state->wideAnswer.c_str(), state->wideAnswer.size())
                        : FromAnsi(state->ansiAnswer));
  }
  result.wideEntry = wide;
  return result;
}

PluginCancelFollowUp ApplyPluginCancelRules(bool silent) {
  return ApplyCancelRules(silent, kOriginPluginCancel);
}

PluginCommandOutcome RunPluginCommand(EngineState& engine, const PluginCall& call) {
  struct BusyScope {
    EngineState& engine;
    explicit BusyScope(EngineState& owner) : engine(owner) { engine.busy = true; }
    ~BusyScope() { engine.busy = false; }
  };

  PluginCommandOutcome outcome;
  {
    BusyScope busy(engine);
    PluginCall waiting = call;
    waiting.processMessages = !engine.silent;
    outcome.call = CallPlugin(waiting);
  }
  switch (outcome.call.status) {
    case PluginCallStatus::LoadFailed:
    case PluginCallStatus::EntryMissing:
    case PluginCallStatus::Crashed:
    case PluginCallStatus::BrokenAnswer:
      throw EEngineError(outcome.call.message);
    default:
      break;
  }
  outcome.followUp = ApplyPluginCancelRules(engine.silent);
  return outcome;
}

}  // namespace quorvex

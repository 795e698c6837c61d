/*
 * Runs a plug-in command on Windows by loading the library, finding its entry and converting all
 * variables to wide or ANSI text to match that entry. A worker thread then makes the call while
 * WaitForWorker holds the caller. The result is classified in a fixed order (crash, broken answer,
 * cancel, reported failure, answer), and only an answer changes the variables. RunPluginCommand
 * adds the busy flag, exceptions for the hard failures and the cancel rules.
 */
#include "engine/busy_scope.h"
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

std::string ToAnsi(TextView text) {
  if (text.empty()) return std::string();
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int units = static_cast<int>(text.size());
  // The first call, with no output buffer, only measures the converted length; the second fills a
  // buffer of exactly that size.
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
  // Emits exactly digits hex digits, most significant first: the value 0x1F with 4 digits gives
  // 0x001F.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text.push_back(kDigits[(value >> shift) & 0xF]);
  return u"0x" + text;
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

  // The entry is looked up before the thread is started, so a library with neither entry returns
  // without running anything.
  const auto worker = MakeWorker<PluginWorker>();
  worker->entry = library.FindEntry();
  if (!worker->entry.Found()) {
    return Outcome(PluginCallStatus::EntryMissing,
                   u"Plug-in library has no entry " + AsciiText(QVX_PLUGIN_ENTRY_WIDE) + u" or " +
                       AsciiText(QVX_PLUGIN_ENTRY_ANSI) + u": " + path);
  }
  const bool wide = worker->entry.wide != nullptr;
  worker->window = call.window;
  const Text variables = GetAllAsText();
  if (wide) {
    worker->wideVariables = WideCopy(variables);
    worker->wideParameter = WideCopy(call.parameter);
  } else {
    worker->ansiVariables = ToAnsi(variables);
    worker->ansiParameter = ToAnsi(call.parameter);
  }

  const Text noText;
  // The worker progress text is reset before the thread starts, so progress left from an earlier
  // call does not show.
  ReportPluginProgress(QVX_PROGRESS_KEEP_POSITION, &noText);
  if (!worker->Start()) {
    return Outcome(PluginCallStatus::Failed,
                   u"No worker thread could be started for plug-in library " + path + u" (error " +
                       IntToText(GetLastError()) + u")");
  }

  WorkerWaitOptions options;
  options.processMessages = call.processMessages;
  options.watchdogInterval = call.watchdogInterval;
  options.cancelLimit = call.cancelLimit;
  options.cancelRequested = call.isCancelled;
  const WorkerWaitResult wait = WaitForWorker(*worker, options);
  // Returning here skips the classification below, so a crash or an answer from an abandoned
  // worker is never read; on every other path the library is freed when it goes out of scope.
  if (wait.abandoned) {
    // The abandoned worker may still run the library's code.
    library.KeepLoaded();
    PluginCallResult result = Outcome(PluginCallStatus::Abandoned,
                                      u"Plug-in library did not stop after the cancel and was abandoned: " + path);
    result.wideEntry = wide;
    return result;
  }

  PluginCallResult result;
  const CrashRecord& crash = worker->crash;
  // A crash outranks every other outcome, and a broken answer outranks a cancel, so both are
  // reported even if the user also cancelled; the address is padded to sizeof(void*) times 2
  // digits, which is 16 in a 64-bit process.
  if (crash.crashed.load(std::memory_order_acquire)) {
    result = Outcome(PluginCallStatus::Crashed,
                     u"Plug-in library crashed with exception " + HexText(crash.exceptionCode, 8) + u" at " +
                         HexText(reinterpret_cast<uintptr_t>(crash.exceptionAddress), sizeof(void*) * 2) + u": " +
                         path,
                     crash.exceptionCode);
  } else if (worker->outcome == WorkerOutcome::Broken) {
    result = Outcome(PluginCallStatus::BrokenAnswer,
                     u"Plug-in library " + AsciiText(worker->brokenReason) + u": " + path);
  } else if (wait.cancelSeen) {
    result = Outcome(PluginCallStatus::Cancelled, u"Plug-in call cancelled: " + path);
  } else if (worker->outcome == WorkerOutcome::Failed) {
    result = Outcome(PluginCallStatus::Failed,
                     u"Plug-in library reported failure " + IntToText(worker->code) + u": " + path, worker->code);
  } else if (worker->outcome == WorkerOutcome::Answered) {
    // Only an answered call stores anything; any other outcome that reaches this point keeps
    // status Completed and leaves the variables unchanged.
    SetAllFromText(wide ? FromWide(worker->wideAnswer.c_str(), worker->wideAnswer.size())
                        : FromAnsi(worker->ansiAnswer));
  }
  result.wideEntry = wide;
  return result;
}

PluginCancelFollowUp ApplyPluginCancelRules(bool silent) {
  return ApplyCancelRules(silent, kOriginPluginCancel);
}

PluginCommandOutcome RunPluginCommand(EngineState& engine, const PluginCall& call) {
  PluginCommandOutcome outcome;
  {
    BusyScope busy(engine);
    // The call is copied so that processMessages follows the engine's silent flag, whatever the
    // caller set.
    PluginCall waiting = call;
    waiting.processMessages = !engine.silent;
    outcome.call = CallPlugin(waiting);
  }
  // The busy scope has already closed here, so the flag is cleared even when an error is thrown.
  switch (outcome.call.status) {
    case PluginCallStatus::LoadFailed:
    case PluginCallStatus::EntryMissing:
    case PluginCallStatus::Crashed:
    case PluginCallStatus::BrokenAnswer:
      throw EEngineError(outcome.call.message);
    default:
      break;
  }
  // This is reached by every status that does not throw, completed calls included; the cancel
  // rules themselves decide whether a cancel was set.
  outcome.followUp = ApplyPluginCancelRules(engine.silent);
  return outcome;
}

}  // namespace quorvex

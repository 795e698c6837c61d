#include "engine/plugin/plugin_worker.h"

#include <algorithm>
#include <new>

#include "engine/variables.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// Units past the buffer the plug-in gets, filled with a pattern: a plug-in
// that writes beyond its capacity changes them and its answer is refused.
constexpr size_t kGuardUnits = 16;
constexpr unsigned char kGuardPattern = 0xA5;

int QVX_PLUGIN_API WideProgress(void* context, int percent, const wchar_t* text) {
  auto* worker = static_cast<PluginWorker*>(context);
  if (!text) return worker->Report(percent, nullptr);
  const Text converted = FromWide(text);
  return worker->Report(percent, &converted);
}

Text AnsiToText(const char* text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 1) return Text();
  Text converted(static_cast<size_t>(length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, reinterpret_cast<wchar_t*>(converted.data()), length);
  converted.pop_back();
  return converted;
}

int QVX_PLUGIN_API AnsiProgress(void* context, int percent, const char* text) {
  auto* worker = static_cast<PluginWorker*>(context);
  if (!text) return worker->Report(percent, nullptr);
  const Text converted = AnsiToText(text);
  return worker->Report(percent, &converted);
}

// The two calls of the length protocol, for either character type.
template <typename Char, typename Entry, typename Progress>
void RunProtocol(PluginWorker& state, Entry entry, Progress progress, const std::basic_string<Char>& variables,
                 const std::basic_string<Char>& parameter, std::basic_string<Char>& answer) {
  const int length = entry(state.window, variables.c_str(), parameter.c_str(), progress, &state, nullptr, 0);
  if (length < 0) {
    state.outcome = WorkerOutcome::Failed;
    state.code = length;
    return;
  }
  if (length == 0) {
    state.outcome = WorkerOutcome::NoAnswer;
    return;
  }

  Char pattern;
  std::fill_n(reinterpret_cast<unsigned char*>(&pattern), sizeof(Char), kGuardPattern);
  const size_t capacity = static_cast<size_t>(length) + 1;
  std::basic_string<Char> buffer;
  try {
    buffer.assign(capacity + kGuardUnits, pattern);
  } catch (const std::bad_alloc&) {
    state.outcome = WorkerOutcome::Broken;
    state.brokenReason = "announced an answer too large to hold";
    return;
  }

  const int written = entry(state.window, variables.c_str(), parameter.c_str(), progress, &state, buffer.data(),
                            static_cast<int>(capacity));
  if (std::any_of(buffer.begin() + capacity, buffer.end(), [&](Char unit) { return unit != pattern; })) {
    state.outcome = WorkerOutcome::Broken;
    state.brokenReason = "wrote beyond the end of its answer buffer";
    return;
  }
  if (written < 0) {
    state.outcome = WorkerOutcome::Failed;
    state.code = written;
    return;
  }
  if (written > length) {
    state.outcome = WorkerOutcome::Broken;
    state.brokenReason = "answered more characters than it announced";
    return;
  }
  answer.assign(buffer.data(), static_cast<size_t>(written));
  state.outcome = WorkerOutcome::Answered;
}

}  // namespace

int PluginWorker::Report(int32_t percent, const Text* text) {
  ReportUnlessAbandoned([&] { ReportPluginProgress(percent, text); });
  return Terminated() ? QVX_PROGRESS_STOP : QVX_PROGRESS_CONTINUE;
}

void PluginWorker::Execute() {
  // The only frames below the plug-in are the system's thread start, the
  // worker's thread function and this one, none of which catches anything,
  // so an exception the plug-in does not handle reaches the crash guard
  // rather than a runtime's handler.
  CrashGuardScope guard(crash);
  if (entry.wide) {
    RunProtocol(*this, entry.wide, &WideProgress, wideVariables, wideParameter, wideAnswer);
  } else {
    RunProtocol(*this, entry.ansi, &AnsiProgress, ansiVariables, ansiParameter, ansiAnswer);
  }
}

void ReportPluginProgress(int32_t percent, const Text* text) {
  // Straight into the store, one variable at a time and unlogged, as every
  // worker reports.
  TVariableManager& store = Variables();
  store.SetItem(u"ZARP_LastDelegateTick", IntToText(static_cast<int64_t>(GetTickCount64())));
  if (percent != QVX_PROGRESS_KEEP_POSITION) {
    store.SetItem(u"ZARP_thMax", u"100");
    store.SetItem(u"ZARP_thMin", u"0");
    store.SetItem(u"ZARP_thProgress", IntToText(std::clamp(percent, 0, 100)));
  }
  if (text) store.SetItem(u"ZARP_thProgressText", *text);
}

}  // namespace quorvex

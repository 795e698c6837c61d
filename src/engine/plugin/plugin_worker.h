// The worker side of a plug-in call: the worker that runs the entry's two
// calls, and the progress callbacks the plug-in reports through.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "engine/plugin/crash_guard.h"
#include "engine/plugin/plugin_library.h"
#include "engine/workers/worker_thread.h"
#include "platform/text.h"

namespace quorvex {

enum class WorkerOutcome {
  Answered,  // the answer is in wideAnswer or ansiAnswer
  NoAnswer,  // the first call returned 0
  Failed,    // a call returned a negative code
  Broken     // the plug-in broke the length protocol (brokenReason)
};

// The worker of one plug-in call (TScriptThread). The inputs are fixed
// before it starts; the outputs are read only after its thread has ended,
// and never when it was abandoned (worker_thread.h): the library's code may
// then still be running on it.
//
// Nothing of the engine catches what escapes the plug-in: the crash guard
// records it and ends the thread, and the waiting side finds the record set.
class PluginWorker final : public WorkerThread {
 public:
  PluginEntry entry;
  HWND window = nullptr;
  std::wstring wideVariables, wideParameter;  // for the wide entry
  std::string ansiVariables, ansiParameter;   // for the ANSI entry

  WorkerOutcome outcome = WorkerOutcome::NoAnswer;
  int32_t code = 0;
  const char* brokenReason = "";
  std::wstring wideAnswer;
  std::string ansiAnswer;
  CrashRecord crash;

  // The progress callbacks' way in: reports unless the worker has been
  // abandoned, and answers "stop" once it has been asked to terminate.
  int Report(int32_t percent, const Text* text);

 protected:
  void Execute() override;
  bool CatchesEscapingExceptions() const override { return false; }
};

// What a worker reports, in the reserved progress variables: percent 0-100
// (clamped) or -1 to keep the position; text null to keep the text. Also
// stamps ZARP_LastDelegateTick, which the cancel watchdog reads.
void ReportPluginProgress(int32_t percent, const Text* text);

}  // namespace quorvex

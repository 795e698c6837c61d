// The worker side of a plug-in call: the thread that runs the entry's two
// calls, and the progress callbacks the plug-in reports through.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/plugin/crash_guard.h"
#include "engine/plugin/plugin_library.h"
#include "platform/text.h"

namespace quorvex {

enum class WorkerOutcome {
  Answered,  // the answer is in wideAnswer or ansiAnswer
  NoAnswer,  // the first call returned 0
  Failed,    // a call returned a negative code
  Broken     // the plug-in broke the length protocol (brokenReason)
};

// What one call shares between the waiting thread and its worker. The
// inputs are fixed before the worker starts; the outputs are read only after
// its thread has ended. A worker that is given up may outlive the wait, so
// its state is then left alive for it (never freed).
struct PluginWorkerState {
  PluginEntry entry;
  HWND window = nullptr;
  std::wstring wideVariables, wideParameter;  // for the wide entry
  std::string ansiVariables, ansiParameter;   // for the ANSI entry

  // Set by the waiting thread: the user cancelled; progress answers "stop".
  std::atomic<bool> stopRequested{false};
  // Set by the waiting thread when it stops waiting for a worker that did
  // not stop: its progress reports are ignored from then on.
  std::atomic<bool> givenUp{false};

  WorkerOutcome outcome = WorkerOutcome::NoAnswer;
  int32_t code = 0;
  const char* brokenReason = "";
  std::wstring wideAnswer;
  std::string ansiAnswer;
  CrashRecord crash;
};

// Owns a thread handle.
class ThreadHandle {
 public:
  ThreadHandle() = default;
  explicit ThreadHandle(HANDLE handle) : handle_(handle) {}
  ~ThreadHandle() {
    if (handle_) CloseHandle(handle_);
  }
  ThreadHandle(const ThreadHandle&) = delete;
  ThreadHandle& operator=(const ThreadHandle&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// Starts the worker on state; the thread ends when the entry's calls are
// done (or the plug-in crashed). The handle is null when no thread could be
// started.
HANDLE StartPluginWorker(PluginWorkerState& state);

// What a worker reports, in the reserved progress variables: percent 0-100
// (clamped) or -1 to keep the position; text null to keep the text. Also
// stamps ZARP_LastDelegateTick, which the cancel watchdog reads.
void ReportPluginProgress(int32_t percent, const Text* text);

}  // namespace quorvex

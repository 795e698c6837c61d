// The wait of a command for its worker: wait steps until the worker has set
// its done flag, running the worker's synchronised calls in between; a
// cancel confirmed by the user (ZARP_IsCancelled) asks the worker to stop
// and arms a watchdog that abandons a worker which stops reporting progress
// (worker_thread.h says what abandonment leaves running).
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "engine/workers/worker_thread.h"

namespace quorvex {

struct WorkerWaitOptions {
  // Interactive engines keep their windows working during the wait; silent
  // ones only wait.
  bool processMessages = true;
  // A period of zero gives the worker up as soon as the cancel is seen.
  std::chrono::milliseconds watchdogInterval{5000};
  // After a cancel, a worker still running this long is given up whatever it
  // reports; unset: a worker that keeps reporting may finish.
  std::optional<std::chrono::milliseconds> cancelLimit;
  // Whether the user has cancelled, asked between wait steps; unset:
  // IsTrue(ZARP_IsCancelled).
  std::function<bool()> cancelRequested;
};

struct WorkerWaitResult {
  bool cancelSeen = false;  // the cancel was seen during the wait
  bool abandoned = false;   // the watchdog gave the worker up: a failed worker
  // Wait calls that failed (each then slept its step instead), and the
  // system's error code of the last one; the wait itself went on.
  int failedWaits = 0;
  DWORD lastWaitError = ERROR_SUCCESS;
};

// Watches a worker after a cancel: armed once, when the wait first sees the
// cancel, it then checks once per interval that the worker has reported
// since the last check (ZARP_LastDelegateTick moved past
// ZARP_LastActiveTick). With an interval of zero the worker counts as
// stalled as soon as the watchdog is armed.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::milliseconds interval) : interval_(interval) {}
  void Arm(std::chrono::steady_clock::time_point now);
  bool Armed() const { return armed_; }
  // Whether the worker has gone silent for a whole interval.
  bool WorkerStalled(std::chrono::steady_clock::time_point now);

 private:
  std::chrono::milliseconds interval_;
  bool armed_ = false;
  std::chrono::steady_clock::time_point nextCheck_;
};

// Waits for a started worker. Returns once its done flag is set, its thread
// has ended, or the watchdog has abandoned it (at once, without waiting for
// its thread).
WorkerWaitResult WaitForWorker(WorkerThread& worker, const WorkerWaitOptions& options);

// WM_QUIT is meant for the message loop that runs after a wait: a wait
// takes it out of the queue and the keeper posts it again when it goes out
// of scope.
class QuitRequestKeeper {
 public:
  QuitRequestKeeper() = default;
  QuitRequestKeeper(const QuitRequestKeeper&) = delete;
  QuitRequestKeeper& operator=(const QuitRequestKeeper&) = delete;
  ~QuitRequestKeeper() {
    if (seen_) PostQuitMessage(static_cast<int>(code_));
  }
  void Keep(WPARAM code) {
    seen_ = true;
    code_ = code;
  }

 private:
  bool seen_ = false;
  WPARAM code_ = 0;
};

// Handles every window message waiting for this thread; a quit request is
// handed to quit instead.
void ProcessWaitingMessages(QuitRequestKeeper& quit);

struct WaitStepResult {
  bool signalled = false;       // one of the handles is signalled
  DWORD error = ERROR_SUCCESS;  // the wait call failed with this code
};

// One wait step: with messages set, waits up to timeout for one of handles
// or a window message and then processes the messages that are waiting;
// otherwise waits up to timeout for one of handles. A wait call that fails
// sleeps for the timeout instead, so a loop of steps never spins, and says
// why it failed.
WaitStepResult WaitStep(const HANDLE* handles, DWORD count, DWORD timeoutMilliseconds, bool messages,
                        QuitRequestKeeper& quit);

}  // namespace quorvex

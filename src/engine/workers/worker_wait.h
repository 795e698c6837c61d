// The wait of a command for its worker: wait steps until the worker has set
// its done flag, running the worker's synchronised calls in between; a
// cancel confirmed by the user (ZARP_IsCancelled) asks the worker to stop
// and arms a watchdog that ends a worker which stops reporting progress.
#pragma once

#include <chrono>

#include "engine/workers/worker_thread.h"

namespace quorvex {

struct WorkerWaitOptions {
  // Interactive engines keep their windows working during the wait; silent
  // ones only wait.
  bool processMessages = true;
  std::chrono::milliseconds watchdogInterval{5000};
};

struct WorkerWaitResult {
  bool cancelSeen = false;     // ZARP_IsCancelled was true during the wait
  bool forciblyEnded = false;  // the watchdog ended the worker: a failed worker
};

// Watches a worker after a cancel: armed once, when the wait first sees the
// cancel, it then checks once per interval that the worker has reported
// since the last check (ZARP_LastDelegateTick moved past
// ZARP_LastActiveTick).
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
// has ended, or the watchdog has ended it.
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

// One wait step: with messages set, waits up to timeout for one of handles
// or a window message and then processes the messages that are waiting;
// otherwise waits up to timeout for one of handles. Returns whether one of
// handles is signalled.
bool WaitStep(const HANDLE* handles, DWORD count, DWORD timeoutMilliseconds, bool messages,
              QuitRequestKeeper& quit);

}  // namespace quorvex

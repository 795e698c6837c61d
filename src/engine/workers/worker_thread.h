// The base of the engine's worker threads (file searches, archive commands,
// and every later long operation). A worker runs Execute on its own thread,
// reports through the reserved progress variables (ReportWorkerProgress),
// polls Terminated() at its checkpoints, and ends by setting its done flag
// through a synchronised call on the waiting thread, so that thread reads the
// flag and the worker's results without locks.
//
// The object is created for one job and freed by the command that waits for
// it (worker_wait.h), after the wait has ended.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/text.h"

namespace quorvex {

class WorkerThread {
 public:
  WorkerThread();
  virtual ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Windows to wake with WM_NULL whenever the worker reports or ends: the
  // page that was up when the command started and the application window;
  // either may be null. Set before Start.
  void SetWakeWindows(HWND page, HWND application);

  // Runs Execute on a new thread; false when no thread could be created.
  bool Start();

  // The cooperative terminate flag: asks the worker to stop.
  void Terminate() { terminateRequested_.store(true); }
  bool Terminated() const { return terminateRequested_.load(); }

  // Read on the waiting thread only.
  bool Done() const { return done_; }
  bool ForciblyEnded() const { return forciblyEnded_; }
  // The message of an exception that escaped Execute, "" when none did.
  const Text& Failure() const { return failure_; }

  // Waiting side (worker_wait.cpp).
  HANDLE Handle() const { return thread_; }
  HANDLE SynchronizeRequest() const { return synchronizeRequest_; }
  // Runs the call a worker is waiting on in Synchronize, if any.
  void RunSynchronizedCall();
  // Ends the thread pre-emptively: what it was doing stays half done.
  void EndForcibly();
  // Waits for a thread that has set its done flag to return.
  void Join();

 protected:
  virtual void Execute() = 0;

  // Runs call on the waiting thread and returns once it has run there.
  void Synchronize(const std::function<void()>& call);
  // Posts WM_NULL to the wake windows, so a waiting message loop looks again.
  void WakeWaitingThread() const;

 private:
  static DWORD WINAPI ThreadMain(void* parameter);

  HANDLE thread_ = nullptr;
  HANDLE synchronizeRequest_ = nullptr;  // auto-reset: a call is pending
  HANDLE synchronizeDone_ = nullptr;     // auto-reset: the pending call ran
  std::mutex pendingLock_;
  const std::function<void()>* pendingCall_ = nullptr;
  std::atomic<bool> terminateRequested_{false};
  HWND pageWindow_ = nullptr;
  HWND applicationWindow_ = nullptr;
  bool done_ = false;
  bool forciblyEnded_ = false;
  Text failure_;
};

// ReportProgress (wizard/progress_report.h) stamped with the current tick.
void ReportWorkerProgress(TextView text, int64_t min, int64_t max, int64_t position);

}  // namespace quorvex

// The base of the engine's worker threads (file searches, archive commands,
// plug-in calls, and every later long operation). A worker runs Execute on
// its own thread, reports through the reserved progress variables
// (ReportProgress, which holds while the user is asked whether to cancel:
// cancel_question.h), polls Terminated() at its checkpoints, and ends by
// setting its done flag through a synchronised call on the waiting thread,
// so that thread reads the flag and the worker's results without locks.
//
// A worker is never ended from outside: a thread killed in the middle of its
// work could hold the variable store's lock or the heap's, and the engine
// would hang on it. A worker that does not stop after a cancel is abandoned
// instead (worker_wait.h): the wait returns at once, the worker keeps running
// until it notices Terminated() or finishes, and from then on nothing it does
// reaches the command that waited: its synchronised calls are dropped (one it
// is blocked in returns), its progress reports are not written, and its done
// flag and failure stay unset.
//
// Workers are shared between the command and their own thread, which holds a
// reference until it returns, so an abandoned worker's object stays alive for
// as long as its thread runs: make them with MakeWorker.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/text.h"

namespace quorvex {

class WorkerThread : public std::enable_shared_from_this<WorkerThread> {
 public:
  WorkerThread();
  virtual ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Windows to wake with WM_NULL whenever the worker reports or ends: the
  // page that was up when the command started and the application window;
  // either may be null. Set before Start.
  void SetWakeWindows(HWND page, HWND application);

  // Runs Execute on a new thread; false when no thread could be created, or
  // when the worker was not made by MakeWorker (its thread could not keep it
  // alive).
  bool Start();

  // The cooperative terminate flag: asks the worker to stop.
  void Terminate() { terminateRequested_.store(true); }
  bool Terminated() const { return terminateRequested_.load(); }

  // Read on the waiting thread only.
  bool Done() const { return done_; }
  bool Abandoned() const { return abandoned_.load(); }
  // The message of an exception that escaped Execute, "" when none did.
  const Text& Failure() const { return failure_; }

  // Waiting side (worker_wait.cpp).
  HANDLE Handle() const { return thread_; }
  HANDLE SynchronizeRequest() const { return synchronizeRequest_; }
  // Runs the call a worker is waiting on in Synchronize, if any.
  void RunSynchronizedCall();
  // Whether the worker is blocked in Synchronize with a call not yet run.
  bool CallPending() const;
  // Gives the worker up: it is asked to stop, a call it is blocked in is
  // dropped and returns, and nothing it does afterwards reaches the waiting
  // side. Counted in AbandonedWorkersRunning() until its thread returns.
  void Abandon();
  // Waits for the thread of a worker that has not been abandoned to return.
  void Join();

  // Called on the worker's own thread: ReportProgress (progress_report.h)
  // stamped with the current tick, unless the worker has been abandoned.
  void ReportProgress(TextView text, int64_t min, int64_t max, int64_t position);

 protected:
  virtual void Execute() = 0;

  // Whether an exception that escapes Execute becomes the worker's failure.
  // A worker that runs foreign code under a crash guard answers false, so
  // that nothing of the engine's catches the exception before the guard does.
  virtual bool CatchesEscapingExceptions() const { return true; }

  // Runs call on the waiting thread and returns once it has run there, or at
  // once (without running it) when the worker is or becomes abandoned.
  void Synchronize(const std::function<void()>& call);
  // Runs report unless the worker has been abandoned, and keeps abandonment
  // waiting until it has finished: a report that began before the wait gave
  // the worker up is complete before the wait returns, and none follows.
  // Whether report ran.
  bool ReportUnlessAbandoned(const std::function<void()>& report);
  // Posts WM_NULL to the wake windows, so a waiting message loop looks again.
  void WakeWaitingThread() const;

 private:
  static DWORD WINAPI ThreadMain(void* parameter);
  static Text ExecuteCatching(WorkerThread& worker);
  // The thread's last step: leaves the count of abandoned workers and hands
  // back the thread's reference, which the caller drops.
  std::shared_ptr<WorkerThread> ThreadReturning();

  HANDLE thread_ = nullptr;
  HANDLE synchronizeRequest_ = nullptr;  // auto-reset: a call is pending
  mutable std::mutex synchronizeLock_;
  std::condition_variable synchronizeDone_;
  const std::function<void()>* pendingCall_ = nullptr;
  std::mutex reportLock_;
  std::atomic<bool> terminateRequested_{false};
  // Running, abandoned or returned; who changes it last settles the count
  // of abandoned workers still running.
  enum class Life { Running, Abandoned, Returned };
  std::atomic<Life> life_{Life::Running};
  std::atomic<bool> abandoned_{false};
  // The thread's own reference to this worker, dropped as it returns.
  std::shared_ptr<WorkerThread> threadReference_;
  HWND pageWindow_ = nullptr;
  HWND applicationWindow_ = nullptr;
  bool done_ = false;
  Text failure_;
};

// Makes a worker its thread can keep alive.
template <typename Worker, typename... Arguments>
std::shared_ptr<Worker> MakeWorker(Arguments&&... arguments) {
  return std::make_shared<Worker>(std::forward<Arguments>(arguments)...);
}

// Abandoned workers whose threads have not yet returned, across the whole
// process: they outlive the command, the engine state and the script run
// that started them, and only the process's exit has to know about them (it
// must not wait for them, nor run the clean-up of static objects they may
// still be using).
int AbandonedWorkersRunning();

}  // namespace quorvex

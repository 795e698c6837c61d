#include "engine/workers/worker_wait.h"

#include "engine/value_helpers.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

using Clock = std::chrono::steady_clock;

// The longest a wait step blocks before the loop looks at the cancel state
// and the watchdog again, when nothing wakes it.
constexpr DWORD kWaitStepMilliseconds = 100;

}  // namespace

void ProcessWaitingMessages(QuitRequestKeeper& quit) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit.Keep(message.wParam);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Watchdog::Arm(std::chrono::steady_clock::time_point now) {
  if (armed_) return;
  armed_ = true;
  Variables().SetItem(u"ZARP_LastActiveTick", Variables().GetItem(u"ZARP_LastDelegateTick"));
  nextCheck_ = now + interval_;
}

bool Watchdog::WorkerStalled(std::chrono::steady_clock::time_point now) {
  if (!armed_) return false;
  // No report can come within a period of zero.
  if (interval_ <= std::chrono::milliseconds::zero()) return true;
  if (now < nextCheck_) return false;
  const Text delegateTick = Variables().GetItem(u"ZARP_LastDelegateTick");
  if (delegateTick == Variables().GetItem(u"ZARP_LastActiveTick")) return true;
  Variables().SetItem(u"ZARP_LastActiveTick", delegateTick);
  nextCheck_ = now + interval_;
  return false;
}

WaitStepResult WaitStep(const HANDLE* handles, DWORD count, DWORD timeoutMilliseconds, bool messages,
                        QuitRequestKeeper& quit) {
  WaitStepResult result;
  const DWORD wait = messages ? MsgWaitForMultipleObjectsEx(count, handles, timeoutMilliseconds, QS_ALLINPUT,
                                                            MWMO_INPUTAVAILABLE)
                              : WaitForMultipleObjects(count, handles, FALSE, timeoutMilliseconds);
  if (wait == WAIT_FAILED) {
    result.error = GetLastError();
    Sleep(timeoutMilliseconds);
  }
  if (messages) ProcessWaitingMessages(quit);
  result.signalled = wait < WAIT_OBJECT_0 + count;
  return result;
}

WorkerWaitResult WaitForWorker(WorkerThread& worker, const WorkerWaitOptions& options) {
  QuitRequestKeeper quit;
  WorkerWaitResult result;
  Watchdog watchdog(options.watchdogInterval);
  const auto cancelRequested = [&options] {
    return options.cancelRequested ? options.cancelRequested() : IsTrue(GetVariable(u"ZARP_IsCancelled"));
  };
  Clock::time_point cancelTime;
  const HANDLE handles[] = {worker.Handle(), worker.SynchronizeRequest()};
  for (;;) {
    // The cancel and the watchdog come before the worker's pending call: a
    // worker given up gets none of its calls run.
    const Clock::time_point now = Clock::now();
    if (cancelRequested()) {
      if (!result.cancelSeen) cancelTime = now;
      result.cancelSeen = true;
      worker.Terminate();
      watchdog.Arm(now);
    }
    const bool pastCancelLimit = result.cancelSeen && options.cancelLimit && now - cancelTime >= *options.cancelLimit;
    if (watchdog.WorkerStalled(now) || pastCancelLimit) {
      worker.Abandon();
      result.abandoned = true;
      break;
    }

    worker.RunSynchronizedCall();
    if (worker.Done()) break;
    // A thread that ended without its last call (a crash guard ended it)
    // must not keep the command waiting.
    if (WaitForSingleObject(worker.Handle(), 0) == WAIT_OBJECT_0) {
      worker.RunSynchronizedCall();
      break;
    }

    const WaitStepResult step = WaitStep(handles, 2, kWaitStepMilliseconds, options.processMessages, quit);
    if (step.error != ERROR_SUCCESS) {
      ++result.failedWaits;
      result.lastWaitError = step.error;
    }
  }
  if (!result.abandoned) worker.Join();
  if (cancelRequested()) result.cancelSeen = true;
  return result;
}

}  // namespace quorvex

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
  if (!armed_ || now < nextCheck_) return false;
  const Text delegateTick = Variables().GetItem(u"ZARP_LastDelegateTick");
  if (delegateTick == Variables().GetItem(u"ZARP_LastActiveTick")) return true;
  Variables().SetItem(u"ZARP_LastActiveTick", delegateTick);
  nextCheck_ = now + interval_;
  return false;
}

bool WaitStep(const HANDLE* handles, DWORD count, DWORD timeoutMilliseconds, bool messages,
              QuitRequestKeeper& quit) {
  const DWORD wait = messages ? MsgWaitForMultipleObjectsEx(count, handles, timeoutMilliseconds, QS_ALLINPUT,
                                                            MWMO_INPUTAVAILABLE)
                              : WaitForMultipleObjects(count, handles, FALSE, timeoutMilliseconds);
  if (wait == WAIT_FAILED) Sleep(timeoutMilliseconds);
  if (messages) ProcessWaitingMessages(quit);
  return wait < WAIT_OBJECT_0 + count;
}

WorkerWaitResult WaitForWorker(WorkerThread& worker, const WorkerWaitOptions& options) {
  QuitRequestKeeper quit;
  WorkerWaitResult result;
  Watchdog watchdog(options.watchdogInterval);
  const HANDLE handles[] = {worker.Handle(), worker.SynchronizeRequest()};
  while (!worker.Done()) {
    WaitStep(handles, 2, kWaitStepMilliseconds, options.processMessages, quit);
    worker.RunSynchronizedCall();
    if (worker.Done()) break;
    // A thread that ended without its last call (it cannot, short of being
    // ended from outside) must not keep the command waiting.
    if (WaitForSingleObject(worker.Handle(), 0) == WAIT_OBJECT_0) {
      worker.RunSynchronizedCall();
      break;
    }

    const Clock::time_point now = Clock::now();
    if (IsTrue(GetVariable(u"ZARP_IsCancelled"))) {
      result.cancelSeen = true;
      worker.Terminate();
      watchdog.Arm(now);
    }
    if (watchdog.WorkerStalled(now)) {
      worker.EndForcibly();
      result.forciblyEnded = true;
      break;
    }
  }
  if (!result.forciblyEnded) worker.Join();
  if (IsTrue(GetVariable(u"ZARP_IsCancelled"))) result.cancelSeen = true;
  return result;
}

}  // namespace quorvex

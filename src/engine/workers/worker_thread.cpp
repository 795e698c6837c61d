#include "engine/workers/worker_thread.h"

#include <exception>

#include "engine/workers/cancel_question.h"
#include "engine/workers/progress_report.h"

namespace quorvex {
namespace {

std::atomic<int>& AbandonedCount() {
  static std::atomic<int> count{0};
  return count;
}

}  // namespace

int AbandonedWorkersRunning() { return AbandonedCount().load(); }

WorkerThread::WorkerThread() : synchronizeRequest_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

// The last reference is dropped only once the thread has handed back its
// own, so nothing of the thread uses the object any more.
WorkerThread::~WorkerThread() {
  if (thread_ != nullptr) CloseHandle(thread_);
  if (synchronizeRequest_ != nullptr) CloseHandle(synchronizeRequest_);
}

void WorkerThread::SetWakeWindows(HWND page, HWND application) {
  pageWindow_ = page;
  applicationWindow_ = application;
}

bool WorkerThread::Start() {
  if (thread_ != nullptr || synchronizeRequest_ == nullptr) return false;
  std::shared_ptr<WorkerThread> self = weak_from_this().lock();
  if (!self) return false;
  threadReference_ = std::move(self);
  thread_ = CreateThread(nullptr, 0, &ThreadMain, this, 0, nullptr);
  if (thread_ == nullptr) {
    threadReference_.reset();
    return false;
  }
  return true;
}

DWORD WINAPI WorkerThread::ThreadMain(void* parameter) {
  auto& worker = *static_cast<WorkerThread*>(parameter);
  Text failure;
  if (worker.CatchesEscapingExceptions()) {
    failure = ExecuteCatching(worker);
  } else {
    worker.Execute();
  }
  worker.Synchronize([&worker, &failure] {
    worker.failure_ = std::move(failure);
    worker.done_ = true;
  });

  const bool wasAbandoned = worker.life_.exchange(Life::Returned) == Life::Abandoned;
  {
    // May be the last reference: the worker is freed here, and nothing of it
    // is touched afterwards.
    const std::shared_ptr<WorkerThread> last = std::move(worker.threadReference_);
  }
  if (wasAbandoned) AbandonedCount().fetch_sub(1);
  return 0;
}

Text WorkerThread::ExecuteCatching(WorkerThread& worker) {
  try {
    worker.Execute();
  } catch (const std::exception& error) {
    const Text message = AsciiText(error.what());
    return message.empty() ? Text(u"Worker failed") : message;
  } catch (...) {
    return u"Worker failed";
  }
  return Text();
}

void WorkerThread::Synchronize(const std::function<void()>& call) {
  std::unique_lock<std::mutex> lock(synchronizeLock_);
  if (abandoned_.load()) return;
  pendingCall_ = &call;
  SetEvent(synchronizeRequest_);
  WakeWaitingThread();
  // Cleared once the call has run, or when the worker is abandoned.
  synchronizeDone_.wait(lock, [this] { return pendingCall_ == nullptr; });
}

void WorkerThread::RunSynchronizedCall() {
  const std::function<void()>* call = nullptr;
  {
    std::lock_guard<std::mutex> lock(synchronizeLock_);
    call = pendingCall_;
  }
  if (call == nullptr) return;
  // Run without the lock: the call may take as long as it likes, and only
  // this thread clears a pending call, so it stays valid meanwhile.
  (*call)();
  {
    std::lock_guard<std::mutex> lock(synchronizeLock_);
    pendingCall_ = nullptr;
  }
  synchronizeDone_.notify_all();
}

bool WorkerThread::CallPending() const {
  std::lock_guard<std::mutex> lock(synchronizeLock_);
  return pendingCall_ != nullptr;
}

void WorkerThread::Abandon() {
  Terminate();
  {
    // A report that has begun ends first; none begins afterwards.
    std::lock_guard<std::mutex> report(reportLock_);
    std::lock_guard<std::mutex> lock(synchronizeLock_);
    abandoned_.store(true);
    pendingCall_ = nullptr;
  }
  synchronizeDone_.notify_all();
  if (thread_ == nullptr) return;
  // Counted first, so a thread returning at this very moment finds the
  // count it takes itself out of.
  AbandonedCount().fetch_add(1);
  Life running = Life::Running;
  if (!life_.compare_exchange_strong(running, Life::Abandoned)) AbandonedCount().fetch_sub(1);
}

void WorkerThread::Join() {
  if (thread_ == nullptr || abandoned_.load()) return;
  WaitForSingleObject(thread_, INFINITE);
  // A thread that a crash guard ended never handed its reference back; the
  // caller holds another, so this does not free the worker.
  threadReference_.reset();
}

bool WorkerThread::ReportUnlessAbandoned(const std::function<void()>& report) {
  std::lock_guard<std::mutex> lock(reportLock_);
  if (abandoned_.load()) return false;
  report();
  return true;
}

void WorkerThread::ReportProgress(TextView text, int64_t min, int64_t max, int64_t position) {
  ReportUnlessAbandoned([&] { quorvex::ReportProgress(text, min, max, position, GetTickCount64()); });
  // Held while the user is asked whether to cancel; a Yes stops the work here.
  if (ProcessCancelQuestion().WaitForAnswer() == CancelAnswer::Cancel) Terminate();
}

void WorkerThread::WakeWaitingThread() const {
  if (abandoned_.load()) return;
  if (pageWindow_ != nullptr) PostMessageW(pageWindow_, WM_NULL, 0, 0);
  if (applicationWindow_ != nullptr) PostMessageW(applicationWindow_, WM_NULL, 0, 0);
}

}  // namespace quorvex

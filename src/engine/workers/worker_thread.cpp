#include "engine/workers/worker_thread.h"

#include <exception>

#include "engine/workers/progress_report.h"

namespace quorvex {

WorkerThread::WorkerThread()
    : synchronizeRequest_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      synchronizeDone_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

WorkerThread::~WorkerThread() {
  // A finished worker may still be returning from its last call; a forcibly
  // ended one is gone already.
  if (thread_ != nullptr) {
    if (!forciblyEnded_) WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  if (synchronizeRequest_ != nullptr) CloseHandle(synchronizeRequest_);
  if (synchronizeDone_ != nullptr) CloseHandle(synchronizeDone_);
}

void WorkerThread::SetWakeWindows(HWND page, HWND application) {
  pageWindow_ = page;
  applicationWindow_ = application;
}

bool WorkerThread::Start() {
  if (thread_ != nullptr || synchronizeRequest_ == nullptr || synchronizeDone_ == nullptr) return false;
  thread_ = CreateThread(nullptr, 0, &ThreadMain, this, 0, nullptr);
  return thread_ != nullptr;
}

DWORD WINAPI WorkerThread::ThreadMain(void* parameter) {
  auto& worker = *static_cast<WorkerThread*>(parameter);
  Text failure;
  try {
    worker.Execute();
  } catch (const std::exception& error) {
    failure = AsciiText(error.what());
    if (failure.empty()) failure = u"Worker failed";
  } catch (...) {
    failure = u"Worker failed";
  }
  worker.Synchronize([&worker, &failure] {
    worker.failure_ = std::move(failure);
    worker.done_ = true;
  });
  // Nothing of the object is touched from here on: the waiting thread may
  // free it as soon as this thread has returned.
  return 0;
}

void WorkerThread::Synchronize(const std::function<void()>& call) {
  {
    std::lock_guard<std::mutex> lock(pendingLock_);
    pendingCall_ = &call;
  }
  const HANDLE done = synchronizeDone_;
  SetEvent(synchronizeRequest_);
  WakeWaitingThread();
  WaitForSingleObject(done, INFINITE);
}

void WorkerThread::RunSynchronizedCall() {
  const std::function<void()>* call = nullptr;
  {
    std::lock_guard<std::mutex> lock(pendingLock_);
    call = pendingCall_;
    pendingCall_ = nullptr;
  }
  if (call == nullptr) return;
  (*call)();
  SetEvent(synchronizeDone_);
}

void WorkerThread::WakeWaitingThread() const {
  if (pageWindow_ != nullptr) PostMessageW(pageWindow_, WM_NULL, 0, 0);
  if (applicationWindow_ != nullptr) PostMessageW(applicationWindow_, WM_NULL, 0, 0);
}

void WorkerThread::EndForcibly() {
  if (thread_ == nullptr || forciblyEnded_) return;
  if (WaitForSingleObject(thread_, 0) != WAIT_OBJECT_0) TerminateThread(thread_, ERROR_OPERATION_ABORTED);
  WaitForSingleObject(thread_, INFINITE);
  forciblyEnded_ = true;
}

void WorkerThread::Join() {
  if (thread_ != nullptr && !forciblyEnded_) WaitForSingleObject(thread_, INFINITE);
}

void ReportWorkerProgress(TextView text, int64_t min, int64_t max, int64_t position) {
  ReportProgress(text, min, max, position, GetTickCount64());
}

}  // namespace quorvex

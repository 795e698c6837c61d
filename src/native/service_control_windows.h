// The service manager as the service executors and the "Delete Service"
// undo step use it: owned handles, and the bounded wait for a service that
// is starting or stopping.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <utility>

namespace quorvex {

class ServiceHandle {
 public:
  ServiceHandle() = default;
  explicit ServiceHandle(SC_HANDLE handle) : handle_(handle) {}
  ~ServiceHandle() { Close(); }
  ServiceHandle(ServiceHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  ServiceHandle& operator=(ServiceHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  ServiceHandle(const ServiceHandle&) = delete;
  ServiceHandle& operator=(const ServiceHandle&) = delete;
  SC_HANDLE Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  void Close() {
    if (handle_ != nullptr) CloseServiceHandle(std::exchange(handle_, nullptr));
  }
  SC_HANDLE handle_ = nullptr;
};

// How a wait for a pending service ended.
struct PendingWaitResult {
  uint32_t error = 0;    // 0: the service left the pending state; else the system's code
  DWORD finalState = 0;  // the state last read
};

// Polls the service once per second while it is in pendingState. The wait
// is bounded: when the service's checkpoint has not advanced for its wait
// hint (at least a few seconds, at most a minute), it has stalled and the
// wait ends with ERROR_SERVICE_REQUEST_TIMEOUT. keepGoing is asked before
// each poll; false ends the wait with ERROR_REQUEST_ABORTED (a cancel).
PendingWaitResult WaitWhilePending(SC_HANDLE service, DWORD pendingState, const std::function<bool()>& keepGoing);

// Asks a running service to stop and waits (bounded) until it has; a
// service that is not running counts as stopped. A service with a process
// of its own is stopped once that process has ended (bounded wait), so its
// program file can be replaced or deleted next. The system's code.
uint32_t StopServiceAndWait(SC_HANDLE service, const std::function<bool()>& keepGoing);

}  // namespace quorvex

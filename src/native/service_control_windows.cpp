#include "native/service_control_windows.h"

#include <algorithm>

namespace quorvex {
namespace {

constexpr DWORD kPollMilliseconds = 1000;
// A wait hint below this is not trusted: services report small hints and
// then need a moment longer between checkpoints.
constexpr DWORD kShortestStallMilliseconds = 5000;
constexpr DWORD kLongestStallMilliseconds = 60000;

}  // namespace

PendingWaitResult WaitWhilePending(SC_HANDLE service, DWORD pendingState, const std::function<bool()>& keepGoing) {
  PendingWaitResult result;
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(service, &status)) return PendingWaitResult{GetLastError(), 0};
  DWORD checkpoint = status.dwCheckPoint;
  ULONGLONG lastAdvance = GetTickCount64();
  while (status.dwCurrentState == pendingState) {
    if (!keepGoing()) return PendingWaitResult{ERROR_REQUEST_ABORTED, status.dwCurrentState};
    const DWORD allowed = std::clamp<DWORD>(status.dwWaitHint, kShortestStallMilliseconds, kLongestStallMilliseconds);
    if (GetTickCount64() - lastAdvance > allowed) {
      return PendingWaitResult{ERROR_SERVICE_REQUEST_TIMEOUT, status.dwCurrentState};
    }
    Sleep(kPollMilliseconds);
    if (!QueryServiceStatus(service, &status)) return PendingWaitResult{GetLastError(), 0};
    if (status.dwCheckPoint != checkpoint) {
      checkpoint = status.dwCheckPoint;
      lastAdvance = GetTickCount64();
    }
  }
  result.finalState = status.dwCurrentState;
  return result;
}

uint32_t StopServiceAndWait(SC_HANDLE service, const std::function<bool()>& keepGoing) {
  SERVICE_STATUS status{};
  if (!ControlService(service, SERVICE_CONTROL_STOP, &status)) {
    const DWORD error = GetLastError();
    if (error == ERROR_SERVICE_NOT_ACTIVE) return 0;
    if (error != ERROR_SERVICE_CANNOT_ACCEPT_CTRL) return error;
    // Starting or already stopping: wait for it to settle below.
  }
  if (!QueryServiceStatus(service, &status)) return GetLastError();
  if (status.dwCurrentState == SERVICE_START_PENDING) {
    const PendingWaitResult started = WaitWhilePending(service, SERVICE_START_PENDING, keepGoing);
    if (started.error != 0) return started.error;
    if (!ControlService(service, SERVICE_CONTROL_STOP, &status) && GetLastError() != ERROR_SERVICE_NOT_ACTIVE) {
      return GetLastError();
    }
  }
  const PendingWaitResult stopped = WaitWhilePending(service, SERVICE_STOP_PENDING, keepGoing);
  if (stopped.error != 0) return stopped.error;
  return stopped.finalState == SERVICE_STOPPED ? 0 : ERROR_SERVICE_REQUEST_TIMEOUT;
}

}  // namespace quorvex

#include "native/service_control_windows.h"

#include <algorithm>

namespace quorvex {
namespace {

constexpr DWORD kPollMilliseconds = 1000;
// A wait hint below this is not trusted: services report small hints and
// then need a moment longer between checkpoints.
constexpr DWORD kShortestStallMilliseconds = 5000;
constexpr DWORD kLongestStallMilliseconds = 60000;
// How long a stopped service's own process is given to end.
constexpr DWORD kProcessExitMilliseconds = 30000;
constexpr DWORD kProcessExitSliceMilliseconds = 250;

// The process of a running service that has a process of its own; 0 for a
// service that is not running or shares its process with other services
// (whose process goes on after this one stopped).
DWORD OwnProcessOf(SC_HANDLE service) {
  SERVICE_STATUS_PROCESS status{};
  DWORD needed = 0;
  if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof(status),
                            &needed)) {
    return 0;
  }
  if ((status.dwServiceType & SERVICE_WIN32_OWN_PROCESS) == 0) return 0;
  if ((status.dwServiceFlags & SERVICE_RUNS_IN_SYSTEM_PROCESS) != 0) return 0;
  return status.dwProcessId;
}

// The manager reports a service stopped once it said so, while its process
// may still be ending and holding its program file open: a rollback that
// deletes the program right after the stop would find it in use. Waits
// (bounded, cancellable) for the process to end; a process that does not
// end in time is left to the file steps that follow (in-use handling).
void WaitForProcessEnd(DWORD processId, const std::function<bool()>& keepGoing) {
  if (processId == 0) return;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) return;  // already gone, or not ours to watch
  const ULONGLONG start = GetTickCount64();
  while (WaitForSingleObject(process, kProcessExitSliceMilliseconds) == WAIT_TIMEOUT) {
    if (!keepGoing() || GetTickCount64() - start > kProcessExitMilliseconds) break;
  }
  CloseHandle(process);
}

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
  const DWORD processId = OwnProcessOf(service);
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
  if (stopped.finalState != SERVICE_STOPPED) return ERROR_SERVICE_REQUEST_TIMEOUT;
  WaitForProcessEnd(processId, keepGoing);
  return 0;
}

}  // namespace quorvex

// A tiny service program for the service tests: it starts, answers stop,
// pause, continue and interrogate, and stops. Started with the argument
// "stall" (a start argument), it stays in the start-pending state with a
// checkpoint that never moves, until it is stopped. Like many real services
// its process goes on for a moment after it reported itself stopped (the
// time a real one spends flushing its logs), holding its program file.
#include <windows.h>

#include <cwchar>

namespace {

SERVICE_STATUS_HANDLE statusHandle = nullptr;
SERVICE_STATUS status{};
HANDLE stopRequested = nullptr;

void Report(DWORD state, DWORD waitHint = 0) {
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted =
      state == SERVICE_START_PENDING && status.dwCheckPoint == 0 ? 0 : SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PAUSE_CONTINUE;
  status.dwWin32ExitCode = NO_ERROR;
  status.dwWaitHint = waitHint;
  SetServiceStatus(statusHandle, &status);
}

DWORD WINAPI Handler(DWORD control, DWORD, void*, void*) {
  switch (control) {
    case SERVICE_CONTROL_STOP:
      Report(SERVICE_STOP_PENDING, 2000);
      SetEvent(stopRequested);
      return NO_ERROR;
    case SERVICE_CONTROL_PAUSE:
      Report(SERVICE_PAUSED);
      return NO_ERROR;
    case SERVICE_CONTROL_CONTINUE:
      Report(SERVICE_RUNNING);
      return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
      SetServiceStatus(statusHandle, &status);
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

void WINAPI ServiceMain(DWORD argumentCount, wchar_t** arguments) {
  statusHandle = RegisterServiceCtrlHandlerExW(L"", Handler, nullptr);
  if (statusHandle == nullptr) return;
  stopRequested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool stall = false;
  for (DWORD i = 1; i < argumentCount; ++i) stall = stall || wcscmp(arguments[i], L"stall") == 0;
  if (stall) {
    // Pending with a short hint and a checkpoint that never moves again.
    status.dwCheckPoint = 1;
    Report(SERVICE_START_PENDING, 1000);
  } else {
    Report(SERVICE_RUNNING);
  }
  WaitForSingleObject(stopRequested, INFINITE);
  status.dwCheckPoint = 0;
  Report(SERVICE_STOPPED);
}

}  // namespace

int wmain() {
  wchar_t name[] = L"";
  const SERVICE_TABLE_ENTRYW table[] = {{name, ServiceMain}, {nullptr, nullptr}};
  if (!StartServiceCtrlDispatcherW(table)) return 1;
  Sleep(1500);
  return 0;
}

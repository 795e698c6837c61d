#include "engine/plugin/crash_guard.h"

namespace quorvex {
namespace {

// The filter slot is one per process, so its bookkeeping is too: the TLS
// slot that marks guarded threads and the filter ours replaced. Both are set
// once, when the first guard is made, and never change afterwards.
struct GuardInstallation {
  DWORD slot = TLS_OUT_OF_INDEXES;
  LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
};

LONG WINAPI GuardFilter(EXCEPTION_POINTERS* exception);

const GuardInstallation& Installation() {
  static const GuardInstallation installation = [] {
    GuardInstallation made;
    made.slot = TlsAlloc();
    if (made.slot != TLS_OUT_OF_INDEXES) made.previousFilter = SetUnhandledExceptionFilter(&GuardFilter);
    return made;
  }();
  return installation;
}

LONG WINAPI GuardFilter(EXCEPTION_POINTERS* exception) {
  const GuardInstallation& installation = Installation();
  auto* record = static_cast<CrashRecord*>(TlsGetValue(installation.slot));
  if (record == nullptr) {
    return installation.previousFilter ? installation.previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
  }
  // Every handler of the thread has declined: its state is unknown, so it
  // does not run on. Ending it here (rather than unwinding into the
  // engine's frames) leaves the engine's own code untouched by the fault.
  record->exceptionCode = exception->ExceptionRecord->ExceptionCode;
  record->exceptionAddress = exception->ExceptionRecord->ExceptionAddress;
  record->crashed.store(true, std::memory_order_release);
  ExitThread(record->exceptionCode);
}

}  // namespace

CrashGuardScope::CrashGuardScope(CrashRecord& record) {
  const GuardInstallation& installation = Installation();
  if (installation.slot != TLS_OUT_OF_INDEXES) TlsSetValue(installation.slot, &record);
}

CrashGuardScope::~CrashGuardScope() {
  const GuardInstallation& installation = Installation();
  if (installation.slot != TLS_OUT_OF_INDEXES) TlsSetValue(installation.slot, nullptr);
}

}  // namespace quorvex

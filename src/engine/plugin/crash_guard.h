// Keeps a crashing plug-in from ending the engine. While a CrashGuardScope
// lives on a thread, an exception that no handler of the plug-in (or of the
// engine) takes is recorded in the guard's CrashRecord and ends that thread
// alone; the waiting thread then finds the record set.
//
// The guard sits in the process's unhandled-exception filter, which the
// system calls only once every frame handler of the thread has declined the
// exception. A plug-in that handles its own exceptions (structured or C++)
// therefore keeps working as it would elsewhere; only what would otherwise
// take the process down is caught. The filter is installed once and passes
// every other thread's exceptions on to the filter it replaced.
#pragma once

#include <windows.h>

#include <atomic>

namespace quorvex {

struct CrashRecord {
  std::atomic<bool> crashed{false};
  DWORD exceptionCode = 0;
  const void* exceptionAddress = nullptr;
};

class CrashGuardScope {
 public:
  explicit CrashGuardScope(CrashRecord& record);
  ~CrashGuardScope();
  CrashGuardScope(const CrashGuardScope&) = delete;
  CrashGuardScope& operator=(const CrashGuardScope&) = delete;
};

}  // namespace quorvex

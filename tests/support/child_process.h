// A program started as a child process of the test: its full 32-bit exit
// code (Linux sees only the low 8 bits of a Windows exit code), a bounded
// wait, and a kill when the wait runs out or the owner goes first.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/unique_handle.h"

namespace quorvex::test_support {

// Generous enough for a setup under Wine on a busy two-core machine; only a
// hang should ever reach it.
inline constexpr std::chrono::milliseconds kProcessBound{60000};

// One argument quoted by the rules the C runtime and CommandLineToArgvW
// read back: quotes only when needed, backslashes before a quote doubled.
std::wstring QuoteArgument(std::wstring_view argument);

// program followed by the quoted arguments.
std::wstring CommandLineOf(std::wstring_view program, const std::vector<std::wstring>& arguments);

class ChildProcess {
 public:
  // Starts the command line (CreateProcessW) in the working folder ("" for
  // the test's own). Check Started() before anything else.
  ChildProcess(const std::wstring& commandLine, const std::wstring& workingFolder);
  ~ChildProcess();
  ChildProcess(ChildProcess&&) = default;
  ChildProcess& operator=(ChildProcess&&) = default;

  bool Started() const { return process_.Valid(); }
  // GetLastError of a failed start.
  DWORD StartError() const { return startError_; }
  DWORD Id() const { return id_; }
  HANDLE Handle() const { return process_.Get(); }

  bool HasExited() const;
  // The exit code once the process has ended within the bound; nothing when
  // it is still running then (it is left running: see Kill).
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds bound);
  // Ends the process and waits until it is gone.
  void Kill();

 private:
  UniqueHandle process_;
  DWORD id_ = 0;
  DWORD startError_ = 0;
};

struct ProcessRun {
  bool started = false;
  bool finished = false;  // false: still running at the bound, and killed
  DWORD exitCode = 0;
};

// Starts, waits up to the bound, kills a process that has not ended.
ProcessRun RunProcess(const std::wstring& commandLine, const std::wstring& workingFolder,
                      std::chrono::milliseconds bound = kProcessBound);

}  // namespace quorvex::test_support

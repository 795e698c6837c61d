/*
 * Runs child processes for tests on Windows. QuoteArgument and CommandLineOf build a command line
 * that the usual argument splitting reads back as the same arguments. ChildProcess starts that
 * line with CreateProcessW and owns the process handle. RunProcess waits a bounded time for the
 * exit code. A child still running when its ChildProcess is destroyed, or when RunProcess's wait
 * runs out, is terminated.
 */
#include "tests/support/child_process.h"

namespace quorvex::test_support {

std::wstring QuoteArgument(std::wstring_view argument) {
  // An argument with no space, tab, newline, vertical tab or quote is passed through as it is. An
  // empty argument still needs quotes, or it would vanish from the line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    return std::wstring(argument);
  }
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t unit : argument) {
    if (unit == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quote follows them.
    quoted.append(unit == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(unit);
  }
  quoted.append(backslashes * 2, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

std::wstring CommandLineOf(std::wstring_view program, const std::vector<std::wstring>& arguments) {
  std::wstring commandLine = QuoteArgument(program);
  for (const std::wstring& argument : arguments) commandLine += L" " + QuoteArgument(argument);
  return commandLine;
}

ChildProcess::ChildProcess(const std::wstring& commandLine, const std::wstring& workingFolder) {
  std::wstring writable = commandLine;  // CreateProcessW may write into it
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION information{};
  // Handles are not inherited and the default flags and environment are used; an empty working
  // folder means the caller's current folder.
  if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &information)) {
    // On failure the object is left not started, and the system error is kept.
    startError_ = GetLastError();
    return;
  }
  // Only the process handle is needed, so the thread handle is closed at once.
  CloseHandle(information.hThread);
  process_ = UniqueHandle(information.hProcess);
  id_ = information.dwProcessId;
}

ChildProcess::~ChildProcess() {
  if (Started() && !HasExited()) Kill();
}

bool ChildProcess::HasExited() const {
  // A zero-timeout wait that finds the process signalled means it has ended; a process that never
  // started also counts as exited.
  return !Started() || WaitForSingleObject(process_.Get(), 0) == WAIT_OBJECT_0;
}

std::optional<DWORD> ChildProcess::WaitForExit(std::chrono::milliseconds bound) {
  if (!Started()) return std::nullopt;
  // A timeout or a failed wait gives no value, the same as a process that never started.
  if (WaitForSingleObject(process_.Get(), static_cast<DWORD>(bound.count())) != WAIT_OBJECT_0) return std::nullopt;
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(process_.Get(), &exitCode)) return std::nullopt;
  return exitCode;
}

void ChildProcess::Kill() {
  if (!Started()) return;
  // The child's exit code becomes 0xDEAD. The wait of up to ten seconds lets it actually end
  // before the handle is used again or closed.
  TerminateProcess(process_.Get(), 0xDEAD);
  WaitForSingleObject(process_.Get(), 10000);
}

ProcessRun RunProcess(const std::wstring& commandLine, const std::wstring& workingFolder,
                      std::chrono::milliseconds bound) {
  ProcessRun run;
  ChildProcess process(commandLine, workingFolder);
  run.started = process.Started();
  if (!run.started) return run;
  const std::optional<DWORD> exitCode = process.WaitForExit(bound);
  // finished is false when the bound runs out, and the child is then killed; exitCode is set only
  // when the child finished.
  run.finished = exitCode.has_value();
  if (run.finished) {
    run.exitCode = *exitCode;
  } else {
    process.Kill();
  }
  return run;
}

}  // namespace quorvex::test_support

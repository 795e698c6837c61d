/*
 * Runs a program through ShellExecuteExW on a TRunApp worker and, if asked, waits for it. Execute
 * maps the path through the bitness view and passes the program's folder as the working folder. It
 * tries the "open" verb first and then the default verb. While waiting it dispatches window
 * messages between one-second steps and checks Terminated().
 */
#include "commands/run_program_thread.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/fs_redirection.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

constexpr DWORD kWaitStepMilliseconds = 1000;

// Closes the handle it owns when destroyed; copying is deleted so the handle is closed only once.
class ProcessHandle {
 public:
  explicit ProcessHandle(HANDLE process) : process_(process) {}
  ~ProcessHandle() {
    if (process_ != nullptr) CloseHandle(process_);
  }
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  HANDLE Get() const { return process_; }

 private:
  HANDLE process_;
};

}  // namespace

// E.g. "C:\a\b.exe" gives "C:\a\", and "b.exe" gives "".
Text ProgramFolder(TextView program) {
  const size_t slash = program.find_last_of(u"\\/");
  if (slash == TextView::npos) return Text();
  return Text(program.substr(0, slash + 1));
}

TRunApp::TRunApp(const EngineState& engine, Text program, Text arguments, bool hidden, bool wait)
    : bitness_(engine.bitnessView.mode),
      program_(std::move(program)),
      arguments_(std::move(arguments)),
      hidden_(hidden),
      wait_(wait) {}

void TRunApp::Execute() {
  BitnessView workerView;
  workerView.mode = bitness_;
  const DisableFsRedirection view(workerView, true);
  // The folder below is taken from the path as the view returns it.
  const Text file = view.Path(program_);
  const Text folder = ProgramFolder(file);

  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // NOCLOSEPROCESS returns a process handle to wait on; FLAG_NO_UI keeps the shell from showing
  // its own error dialogs.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = Wide(file);
  info.lpParameters = arguments_.empty() ? nullptr : Wide(arguments_);
  info.lpDirectory = folder.empty() ? nullptr : Wide(folder);
  info.nShow = hidden_ ? SW_HIDE : SW_SHOW;
  bool started = ShellExecuteExW(&info) != FALSE;
  if (!started) {
    // Some files open without the "open" verb (their default one).
    info.lpVerb = nullptr;
    started = ShellExecuteExW(&info) != FALSE;
  }
  if (!started) {
    startError_ = GetLastError();
    exitCode_ = kProgramNotStarted;
    return;
  }
  // A document opened in a running program has no process of its own.
  if (info.hProcess == nullptr) {
    exitCode_ = 0;
    return;
  }
  const ProcessHandle process(info.hProcess);
  if (wait_) {
    while (!Terminated()) {
      // The wait also wakes for window messages; these are dispatched before the next step.
      const DWORD woken = MsgWaitForMultipleObjects(1, &info.hProcess, FALSE, kWaitStepMilliseconds, QS_ALLINPUT);
      if (woken == WAIT_OBJECT_0) break;
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      // After WAIT_FAILED the thread sleeps for one step instead of looping at once.
      if (woken == WAIT_FAILED) Sleep(kWaitStepMilliseconds);
    }
  }
  DWORD code = 0;
  // The code is read as a signed 32-bit value and then widened, so 0xFFFFFFFF gives -1.
  exitCode_ = GetExitCodeProcess(info.hProcess, &code) ? static_cast<int64_t>(static_cast<int32_t>(code)) : kProgramNotStarted;
}

}  // namespace quorvex

/*
 * Starts a program for "Run Program As" on a TRunAs worker thread. RunRunProgramAs collects the
 * parameters, builds the quoted command line and the environment block, makes the working folder
 * current, and then waits on the worker through RunWorkerAndWait. Execute starts the program as
 * the desktop user when the user is kDesktopUser and StartAsDesktopUser applies. For any other
 * named user it uses CreateProcessWithLogonW, and otherwise CreateProcessW. A start error is
 * turned into the system's message, traced, and stored in LASTERROR.
 */
#include "commands/run_program_as.h"

#include <windows.h>

#include "commands/command_conventions.h"
#include "commands/desktop_user_start_windows.h"
#include "commands/run_program_thread.h"
#include "engine/engine_error.h"
#include "engine/variables.h"
#include "engine/workers/waiting_command.h"
#include "platform/current_folder.h"
#include "platform/fs_redirection.h"
#include "platform/module_handle.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// The exit codes of a program that did not start.
constexpr int64_t kLogonMissing = -1;
// Also the exit code used when the exit code cannot be read after a successful start.
constexpr int64_t kStartFailed = -11;
// The length of each wait step before the terminate flag is checked again.
constexpr DWORD kWaitStepMilliseconds = 1000;

using CreateProcessWithLogonFunction = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPCWSTR, LPWSTR, DWORD, LPVOID,
                                                     LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION);

// Indexed by parameter 4 (0 to 4); any other number shows the window normally.
constexpr WORD kShowModes[] = {SW_SHOW, SW_HIDE, SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED, SW_SHOWMINNOACTIVE};

// The system's text for the code, with trailing CR and LF removed, or "Error N" when
// FormatMessageW finds no text; the buffer it allocates is freed with LocalFree.
Text SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  Text message = length > 0 ? FromWide(buffer, length) : u"Error " + IntToText(code);
  if (buffer != nullptr) LocalFree(buffer);
  while (!message.empty() && (message.back() == u'\r' || message.back() == u'\n')) message.pop_back();
  return message;
}

// TRunAs: the start on its own thread, in the file-system view of the
// engine's bitness mode.
class TRunAs final : public WorkerThread {
 public:
  // Only the bitness mode is kept from the engine. The command line is copied into a wide buffer
  // because CreateProcessW and CreateProcessWithLogonW may change the buffer they are given.
  TRunAs(const EngineState& engine, Text commandLine, Text user, Text password, Text domain, std::wstring environment,
         WORD showMode, bool wait)
      : bitness_(engine.bitnessView.mode),
        commandLine_(WideCopy(commandLine)),
        user_(std::move(user)),
        password_(std::move(password)),
        domain_(std::move(domain)),
        environment_(std::move(environment)),
        showMode_(showMode),
        wait_(wait) {}

  int64_t ExitCode() const { return exitCode_; }
  DWORD StartError() const { return startError_; }

 protected:
  void Execute() override {
    BitnessView workerView;
    workerView.mode = bitness_;
    // The file-system view is set up on the worker thread, where the start takes place.
    const DisableFsRedirection view(workerView, true);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = showMode_;
    PROCESS_INFORMATION process{};
    const DWORD flags = CREATE_NEW_CONSOLE | CREATE_UNICODE_ENVIRONMENT;
    // An empty block passes nullptr, so the child inherits the engine's environment;
    // CREATE_UNICODE_ENVIRONMENT matches the wide block that EnvironmentBlock builds.
    void* environment = environment_.empty() ? nullptr : environment_.data();
    BOOL started = FALSE;
    if (user_ == kDesktopUser) {
      // An elevated engine starts the program as the desktop user; in every
      // other situation as itself, below.
      const ProcessStartRequest request{commandLine_, flags, environment, startup};
      // A result that did not start ends Execute with its own codes; no result at all falls
      // through to CreateProcessW below.
      if (std::optional<TokenStartResult> desktop = StartAsDesktopUser(request, kStartFailed)) {
        if (!desktop->started) {
          exitCode_ = desktop->exitCode;
          startError_ = desktop->error;
          return;
        }
        started = TRUE;
        process = desktop->process;
      }
    }
    // Both kDesktopUser and an empty user go to CreateProcessW.
    const bool asUser = !user_.empty() && user_ != kDesktopUser;
    if (!started && asUser) {
      const ModuleHandle advapi(L"advapi32.dll");
      // The entry point is looked up at run time; if advapi32 lacks it, the result is
      // kLogonMissing with ERROR_PROC_NOT_FOUND.
      const auto logon = advapi.Entry<CreateProcessWithLogonFunction>("CreateProcessWithLogonW");
      if (logon == nullptr) {
        exitCode_ = kLogonMissing;
        startError_ = ERROR_PROC_NOT_FOUND;
        return;
      }
      // The last error is cleared, so a failure that sets no code can be told apart below.
      SetLastError(ERROR_SUCCESS);
      // LOGON_WITH_PROFILE loads the user's profile; the application name is null, so the program
      // comes from the quoted command line.
      started = logon(Wide(user_), Wide(domain_), Wide(password_), LOGON_WITH_PROFILE, nullptr, commandLine_.data(),
                      flags, environment, nullptr, &startup, &process);
    } else if (!started) {
      SetLastError(ERROR_SUCCESS);
      started = CreateProcessW(nullptr, commandLine_.data(), nullptr, nullptr, FALSE, flags, environment, nullptr,
                               &startup, &process);
    }
    if (!started) {
      // A refusal that names no reason is still a refusal.
      startError_ = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_LOGON_FAILURE;
      exitCode_ = kStartFailed;
      return;
    }
    // Only the process handle is needed, for the wait and the exit code.
    CloseHandle(process.hThread);
    if (wait_) {
      // Each step times out after one second so Terminated() can be checked; a cancel ends the
      // wait but leaves the program running.
      while (!Terminated() && WaitForSingleObject(process.hProcess, kWaitStepMilliseconds) == WAIT_TIMEOUT) {
      }
    }
    DWORD code = 0;
    // Without a wait, or after a cancel, a program that is still running gives STILL_ACTIVE (259);
    // the code is read as int32_t, so 0xFFFFFFFF becomes -1.
    exitCode_ = GetExitCodeProcess(process.hProcess, &code) ? static_cast<int32_t>(code) : kStartFailed;
    CloseHandle(process.hProcess);
  }

 private:
  BitnessMode bitness_;
  std::wstring commandLine_;
  Text user_;
  Text password_;
  Text domain_;
  std::wstring environment_;
  WORD showMode_;
  bool wait_;
  // Stays kStartFailed unless Execute sets it.
  int64_t exitCode_ = kStartFailed;
  // Nonzero only when the start failed; RunRunProgramAs checks it to decide whether to report.
  DWORD startError_ = 0;
};

}  // namespace

std::wstring EnvironmentBlock(TextView text) {
  // E.g. "A=1\r\n\r\nB=2" gives "A=1\0B=2\0\0"; empty lines are skipped.
  if (text.empty()) return std::wstring();
  std::wstring block;
  size_t start = 0;
  // start may equal text.size(), so the last line is taken whether or not a CR LF follows it;
  // after that, start moves past the end.
  while (start <= text.size()) {
    size_t end = text.find(u"\r\n", start);
    if (end == TextView::npos) end = text.size();
    if (end > start) block += WideCopy(text.substr(start, end - start)) + L'\0';
    start = end + 2;
  }
  block += L'\0';
  return block;
}

void RunRunProgramAs(CommandContext& context) {
  // Parameters 5, 6 and 7 are the user, password and domain, 9 is the wait flag, and 10 is the
  // environment text.
  const Text program = PathParameter(context, 1);
  const Text folder = PathParameter(context, 2);
  const Text arguments = PathParameter(context, 3);
  const int32_t showNumber = NumberParameter(context, 4);
  const WORD showMode = showNumber >= 0 && showNumber < 5 ? kShowModes[showNumber] : SW_SHOW;
  // The program is quoted so a path with blanks stays one token; a blank follows even when the
  // arguments are empty.
  const Text commandLine = u"\"" + program + u"\" " + arguments;

  // The start calls pass no folder of their own, so the child starts in the current folder set
  // here before the worker runs.
  const CurrentFolderAt current(folder);
  const auto worker = MakeWorker<TRunAs>(context.engine, commandLine, PathParameter(context, 5),
                                         PathParameter(context, 6), PathParameter(context, 7),
                                         EnvironmentBlock(PathParameter(context, 10)), showMode, FlagParameter(context, 9));
  const WaitingCommandOutcome outcome = RunWorkerAndWait(context, *worker, u"Cancel at Run-As Time");
  if (!outcome.started) throw EEngineError("Cannot start the worker that runs " + TextToUtf8(program));
  // A cancel or an ended script returns without reporting anything.
  if (outcome.scriptEnded || outcome.cancelled || outcome.abandoned) return;
  if (!worker->Failure().empty()) throw EEngineError(worker->Failure());
  if (worker->StartError() != 0) {
    const Text message = SystemMessage(worker->StartError());
    context.Trace(u"cannot start " + program + u": " + message + u" (exit code " + IntToText(worker->ExitCode()) + u")");
    AssignVariable(u"LASTERROR", message, OriginOf(context));
  }
}

}  // namespace quorvex

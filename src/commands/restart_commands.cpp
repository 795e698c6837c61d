/*
 * Carries out the three reboot commands. The two resume variants first write a REG_SZ value under
 * the Run or RunOnce key, in HKLM when ALLUSERS is true and otherwise in HKCU. The value is named
 * from the product code and holds the quoted resume program followed by CMDLINE. Restart then
 * marks the runner as restart-requested and asks a SystemRestart for the reboot: the one the
 * engine's services lend, or else WindowsRestart. The run ends whether Windows agreed or not.
 */
#include "commands/restart_commands.h"

#include <windows.h>

#include "commands/command_conventions.h"
#include "commands/restart_rules.h"
#include "engine/runner_state.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "platform/registry_key.h"
#include "platform/registry_view.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

class WindowsRestart final : public SystemRestart {
 public:
  // The privilege step is best effort: if the token cannot be opened or the privilege cannot be
  // looked up, that is ignored, and only ExitWindowsEx's result decides the return value.
  uint32_t RequestRestart() override {
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
      TOKEN_PRIVILEGES privileges{};
      privileges.PrivilegeCount = 1;
      privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
      if (LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
      }
      CloseHandle(token);
    }
    // 0 when ExitWindowsEx accepted the request, otherwise GetLastError().
    return ExitWindowsEx(EWX_REBOOT, SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_INSTALLATION |
                                         SHTDN_REASON_FLAG_PLANNED)
               ? 0
               : GetLastError();
  }
};

// The program the next start runs: the wrapper that started the engine
// when there is one, else the engine itself.
Text ResumeProgram() {
  const Text wrapperFile = GetVariable(u"SFXFILE");
  // SFXPATH and SFXFILE are joined as they are, with no separator added.
  if (!wrapperFile.empty()) return GetVariable(u"SFXPATH") + wrapperFile;
  std::wstring path(MAX_PATH, L'\0');
  // The buffer doubles (260, then 520, and so on) until GetModuleFileNameW returns a length
  // shorter than the buffer, because a full buffer means the path was cut off.
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) return FromWide(path.data(), length);
    path.resize(path.size() * 2);
  }
}

void Restart(CommandContext& context) {
  // The flag is set before the request, so it stays set even if Windows refuses.
  if (context.engine.runner != nullptr) context.engine.runner->restartRequested = true;
  WindowsRestart windows;
  SystemRestart* restart = context.engine.services.Find<SystemRestart>();
  if (restart == nullptr) restart = &windows;
  // A refusal is only traced; the run still ends below.
  if (const uint32_t error = restart->RequestRestart(); error != 0) {
    context.Trace(u"Windows refused to restart (error " + IntToText(error) + u")");
  }
  if (context.engine.runner != nullptr) context.engine.runner->EndRun();
}

void WriteResumeEntry(CommandContext& context, const wchar_t* key) {
  const std::optional<Text> name = ResumeValueName(GetVariable(u"PRODUCTCODE"));
  // When the product code has fewer than nine characters, no entry is written, but the callers
  // still go on to Restart.
  if (!name) {
    context.Trace(u"no product code to name the resume entry");
    return;
  }
  const Text command = QuotedCommandLine(ResumeProgram(), GetVariable(u"CMDLINE"));
  // The key is opened in the registry view of the engine's bitness mode.
  const SelectRegistryView view(context.engine.bitnessView);
  const HKEY root = IsTrue(GetVariable(u"ALLUSERS")) ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  LONG error = ERROR_SUCCESS;
  const RegistryKey run = RegistryKey::Create(root, key, view.Access(KEY_SET_VALUE), &error);
  if (run) {
    // The byte count includes the terminating zero that REG_SZ data needs: (size + 1) * 2, e.g. 10
    // units give 22 bytes.
    error = RegSetValueExW(run.Get(), Wide(*name), 0, REG_SZ, reinterpret_cast<const BYTE*>(Wide(command)),
                           static_cast<DWORD>((command.size() + 1) * sizeof(char16_t)));
  }
  if (error != ERROR_SUCCESS) context.Trace(u"cannot write the resume entry (error " + IntToText(error) + u")");
}

}  // namespace

void RunRebootComputer(CommandContext& context) { Restart(context); }

void RunRebootAndResume(CommandContext& context) {
  // RunOnce values are run once by Windows at the next logon.
  WriteResumeEntry(context, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce");
  Restart(context);
}

void RunRebootAndLogin(CommandContext& context) {
  // Run values are run by Windows at every logon.
  WriteResumeEntry(context, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
  Restart(context);
}

}  // namespace quorvex

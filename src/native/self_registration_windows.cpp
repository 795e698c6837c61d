/*
 * Registers or unregisters a library or program by running a hidden child process. The child is
 * either the regsvr32 from the system folder that matches the library's machine type, or the
 * program itself with /regserver or /unregserver. Each attempt is wrapped in a SystemStep and
 * handed, with the host, to RunSystemStep. A deferred registration instead writes the same command
 * line as a RunOnce value.
 */
#include "native/self_registration_windows.h"

#include <windows.h>

#include <objbase.h>

#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "native/executor_text.h"
#include "native/executor_windows_support.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// The path is compared upper-cased, so ".exe" and ".Exe" also count as programs.
bool IsProgram(const Text& path) { return UpperText(path).ends_with(u".EXE"); }

Text FolderOf(const Text& path) {
  const size_t slash = path.rfind(u'\\');
  return slash == Text::npos ? Text() : path.substr(0, slash);
}

// Whether the file is a 32-bit program image (read from its PE header).
bool IsThirtyTwoBitImage(const Text& path) {
  const HANDLE file =
      CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  IMAGE_DOS_HEADER dos{};
  DWORD read = 0;
  WORD machine = 0;
  // The machine field sits 4 bytes past e_lfanew, after the PE signature. Any failed read or seek
  // leaves machine at 0, so an unreadable file counts as not 32-bit.
  if (ReadFile(file, &dos, sizeof dos, &read, nullptr) && read == sizeof dos && dos.e_magic == IMAGE_DOS_SIGNATURE &&
      SetFilePointer(file, dos.e_lfanew + 4, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER) {
    ReadFile(file, &machine, sizeof machine, &read, nullptr);
  }
  CloseHandle(file);
  return machine == IMAGE_FILE_MACHINE_I386;
}

// The regsvr32 that matches the library's own format.
Text Regsvr32For(const Text& library) {
  wchar_t folder[MAX_PATH + 1] = {};
  UINT length = 0;
  // GetSystemWow64DirectoryW gives 0 on a system without a 32-bit subsystem, and the system folder
  // is then used, as it is for every other image.
  if (IsThirtyTwoBitImage(library)) length = GetSystemWow64DirectoryW(folder, MAX_PATH + 1);
  if (length == 0) length = GetSystemDirectoryW(folder, MAX_PATH + 1);
  return FromWide(folder, length) + u"\\regsvr32.exe";
}

// Runs commandLine in folder; waits for it and gives its exit code when
// wait, else 0 once it started. Nothing when it could not start
// (*startError holds why).
std::optional<DWORD> RunProgram(Text commandLine, const Text& folder, bool wait, DWORD& startError) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write to its command line, so it gets a writable copy; an empty folder lets
  // the child start in the current folder.
  std::wstring line = WideCopy(commandLine);
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : Wide(folder), &startup, &process)) {
    startError = GetLastError();
    return std::nullopt;
  }
  DWORD exitCode = 0;
  if (wait) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &exitCode);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return exitCode;
}

StepAttempt RunRegistration(const Text& file, bool unregister) {
  DWORD startError = 0;
  std::optional<DWORD> exitCode;
  if (IsProgram(file)) {
    // Programs are not waited for, so a program that starts counts as registered; regsvr32 is
    // waited for, and its exit code decides the result.
    exitCode = RunProgram(u"\"" + file + u"\" " + (unregister ? u"/unregserver" : u"/regserver"), FolderOf(file),
                          false, startError);
  } else {
    exitCode = RunProgram(u"\"" + Regsvr32For(file) + u"\" \"" + file + u"\"" + (unregister ? u" /u /s" : u" /s"),
                          FolderOf(file), true, startError);
  }
  if (!exitCode) return StepAttempt::Failure(startError);
  if (*exitCode != 0) {
    return StepAttempt::Failure(ERROR_DLL_INIT_FAILED,
                                u"regsvr32 ended with exit code " + IntToText(*exitCode) + u".");
  }
  return StepAttempt::Success();
}

Text RunOnceValueName() {
  GUID guid{};
  CoCreateGuid(&guid);
  wchar_t name[9] = {};
  // Eight hex digits from a new GUID, giving each deferred registration its own RunOnce value
  // name.
  wsprintfW(name, L"%08lX", guid.Data1);
  return FromWide(name);
}

}  // namespace

StepOutcome RegisterFile(ExecutorHost& host, const Text& target, bool deferred, bool logUndo) {
  SystemStep registration{[&] { return RunRegistration(target, false); }, target};
  if (deferred) {
    // The RunOnce entry goes under the machine when ALLUSERS is true, else under the user, in the
    // registry view of the host's bitness mode.
    const HKEY root = IsTrue(GetVariable(u"ALLUSERS")) ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const Text command = IsProgram(target) ? u"\"" + target + u"\" /regserver"
                                           : u"\"" + Regsvr32For(target) + u"\" \"" + target + u"\" /s";
    registration.attempt = [&, root, command] {
      const LONG error = WriteStoredValue(root, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                                          RunOnceValueName(), StoredValue{REG_SZ, StringValueBytes(command)},
                                          RegistryViewFlag(host.Bitness()));
      return error == ERROR_SUCCESS ? StepAttempt::Success() : StepAttempt::Failure(error);
    };
  }
  if (logUndo) registration.undo = UnregisterFile{target};
  return RunSystemStep(host, registration);
}

StepOutcome UnregisterFileOnMachine(ExecutorHost& host, const Text& file) {
  // A missing file is Done without running anything, and the log line is written only when
  // unregistration succeeded.
  if (!IsRegularFile(file)) return StepOutcome::Done;
  const StepOutcome outcome = RunSystemStep(host, SystemStep{[&] { return RunRegistration(file, true); }, file});
  if (outcome == StepOutcome::Done) host.WriteLogLine(u"        < " + file + u" >");
  return outcome;
}

}  // namespace quorvex

/*
 * Starts a program with a stripped copy of the desktop shell's token when an elevated engine on
 * Vista or later sees the shell at medium integrity. ReadDesktopUserFacts gathers the OS version
 * and both integrity levels. StartAsDesktopUser applies the rule, enables the debug privilege for
 * its own duration, looks up the Progman window's process again, and passes it to
 * StartWithTokenOfProcess. That function opens the process and its token, duplicates a primary
 * token, removes the listed privileges, and calls CreateProcessWithTokenW, which is looked up at
 * run time. Each failing step returns its own exit code with the system error.
 */
#include "commands/desktop_user_start_windows.h"

#include <vector>

#include "commands/machine_facts_windows.h"
#include "commands/object_security_windows.h"
#include "platform/module_handle.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

using CreateProcessWithTokenFunction = BOOL(WINAPI*)(HANDLE, DWORD, LPCWSTR, LPWSTR, DWORD, LPVOID, LPCWSTR,
                                                     LPSTARTUPINFOW, LPPROCESS_INFORMATION);

// Owns one kernel handle and closes it on destruction; copying is deleted so it is closed once.
// Receive lets an API write the handle in place.
class KernelHandle {
 public:
  explicit KernelHandle(HANDLE handle = nullptr) : handle_(handle) {}
  ~KernelHandle() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  KernelHandle(const KernelHandle&) = delete;
  KernelHandle& operator=(const KernelHandle&) = delete;
  HANDLE Get() const { return handle_; }
  HANDLE* Receive() { return &handle_; }

 private:
  HANDLE handle_;
};

// The shell's process: the owner of the desktop's "Progman" window.
std::optional<DWORD> ShellProcessId() {
  // No Progman window means no shell process to take a token from.
  const HWND shell = FindWindowW(L"Progman", nullptr);
  if (shell == nullptr) return std::nullopt;
  DWORD processId = 0;
  // A zero return or a zero process id both count as not found.
  if (GetWindowThreadProcessId(shell, &processId) == 0 || processId == 0) return std::nullopt;
  return processId;
}

std::optional<uint32_t> ShellIntegrityLevel() {
  const std::optional<DWORD> shell = ShellProcessId();
  if (!shell.has_value()) return std::nullopt;
  // Limited query access is enough to read the token's integrity level.
  const KernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, *shell));
  if (process.Get() == nullptr) return std::nullopt;
  return IntegrityLevelOf(process.Get());
}

TokenStartResult Failed(int64_t exitCode, DWORD error) {
  TokenStartResult result;
  result.exitCode = exitCode;
  // A missing error becomes ERROR_ACCESS_DENIED, so every result from here carries a non-zero
  // error.
  result.error = error != ERROR_SUCCESS ? error : ERROR_ACCESS_DENIED;
  return result;
}

}  // namespace

std::optional<uint32_t> IntegrityLevelOf(HANDLE process) {
  KernelHandle token;
  if (!OpenProcessToken(process, TOKEN_QUERY, token.Receive())) return std::nullopt;
  DWORD size = 0;
  // This first call only asks for the buffer size; its expected failure is ignored and only size
  // is checked.
  GetTokenInformation(token.Get(), TokenIntegrityLevel, nullptr, 0, &size);
  if (size == 0) return std::nullopt;
  std::vector<BYTE> buffer(size);
  if (!GetTokenInformation(token.Get(), TokenIntegrityLevel, buffer.data(), size, &size)) return std::nullopt;
  const PSID label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data())->Label.Sid;
  if (label == nullptr || !IsValidSid(label)) return std::nullopt;
  const UCHAR count = *GetSidSubAuthorityCount(label);
  if (count == 0) return std::nullopt;
  // The level is the label's last sub-authority: for the label S-1-16-12288 this gives 12288,
  // which is 0x3000, high.
  return *GetSidSubAuthority(label, count - 1U);
}

DesktopUserFacts ReadDesktopUserFacts() {
  DesktopUserFacts facts;
  const OsFacts os = ReadOsFacts(0);
  facts.vistaOrLater = os.ntFamily && os.major >= 6;
  // Integrity levels are read only on NT 6 and later; earlier systems leave both levels empty, so
  // the rule is false.
  if (!facts.vistaOrLater) return facts;
  facts.engineLevel = IntegrityLevelOf(GetCurrentProcess());
  facts.shellLevel = ShellIntegrityLevel();
  return facts;
}

std::optional<TokenStartResult> StartAsDesktopUser(const ProcessStartRequest& request, int64_t startFailedCode) {
  // The facts are read afresh on every call.
  if (!LevelsCallForDesktopUserStart(ReadDesktopUserFacts())) return std::nullopt;
  // Opening another user's process needs it; it is put back afterwards.
  const EnabledPrivileges debug({L"SeDebugPrivilege"});
  // Without the debug privilege, the program starts the normal way (nothing returned) instead of
  // failing.
  if (!debug.AllEnabled()) return std::nullopt;
  const std::optional<DWORD> shell = ShellProcessId();
  // The window went between the two looks: the shell's process cannot be opened.
  if (!shell.has_value()) return Failed(kShellProcessNotOpened, ERROR_INVALID_WINDOW_HANDLE);
  // debug lives until this function returns, so the privilege stays enabled through the whole
  // start.
  return StartWithTokenOfProcess(*shell, request, startFailedCode);
}

TokenStartResult StartWithTokenOfProcess(DWORD processId, const ProcessStartRequest& request,
                                         int64_t startFailedCode) {
  // A refusal of full access to the shell's process ends with kShellProcessNotOpened and the
  // system error.
  const KernelHandle process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId));
  if (process.Get() == nullptr) return Failed(kShellProcessNotOpened, GetLastError());
  KernelHandle token;
  if (!OpenProcessToken(process.Get(), TOKEN_ALL_ACCESS, token.Receive())) {
    return Failed(kShellTokenNotOpened, GetLastError());
  }
  KernelHandle primary;
  // The duplicate is a primary token, as the start requires; the shell's own token is left as it
  // is.
  if (!DuplicateTokenEx(token.Get(), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary,
                        primary.Receive())) {
    return Failed(kShellTokenNotDuplicated, GetLastError());
  }
  // Privileges are taken from the copy only, and the start goes ahead whatever the removal
  // achieved.
  RemoveDesktopUserPrivileges(primary.Get());

  const ModuleHandle advapi(L"advapi32.dll");
  const auto startWithToken = advapi.Entry<CreateProcessWithTokenFunction>("CreateProcessWithTokenW");
  // On a system without CreateProcessWithTokenW, this ends with kNoStartWithToken (0) and
  // ERROR_PROC_NOT_FOUND, and nothing starts.
  if (startWithToken == nullptr) return Failed(kNoStartWithToken, ERROR_PROC_NOT_FOUND);
  TokenStartResult result;
  // Clearing the last error first means GetLastError after a failed start reflects that call
  // alone.
  SetLastError(ERROR_SUCCESS);
  // No logon flags and no application name, so the program comes from the writable command line;
  // the null directory means the current one is inherited.
  result.started = startWithToken(primary.Get(), 0, nullptr, request.commandLine.data(), request.creationFlags,
                                  request.environment, nullptr, &request.startup, &result.process) != FALSE;
  // The caller's failure code is used here; Failed builds a fresh result, so process stays zeroed.
  if (!result.started) return Failed(startFailedCode, GetLastError());
  return result;
}

void RemoveDesktopUserPrivileges(HANDLE token) {
  for (const TextView name : kPrivilegesRemovedForDesktopUser) {
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    // SE_PRIVILEGE_REMOVED deletes the privilege from the token instead of only disabling it.
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_REMOVED;
    if (!LookupPrivilegeValueW(nullptr, Wide(Text(name)), &privileges.Privileges[0].Luid)) continue;
    // One privilege per call, so one the token lacks fails alone and the loop moves on.
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  }
}

}  // namespace quorvex

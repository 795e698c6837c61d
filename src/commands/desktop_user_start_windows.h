// The start of "Run Program As" with the user "$ZARP_UAC$": from an elevated
// engine, the program runs with a copy of the desktop shell's token (the
// process owning the "Progman" window), stripped of the privileges an
// administrator's token may carry, through CreateProcessWithTokenW.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "commands/desktop_user_rules.h"

namespace quorvex {

// What the start needs besides the token.
struct ProcessStartRequest {
  std::wstring& commandLine;  // writable, as the start functions want it
  DWORD creationFlags;
  void* environment;  // a Unicode environment block, or null to inherit
  STARTUPINFOW& startup;
};

struct TokenStartResult {
  bool started = false;
  // When not started: kShellProcessNotOpened, kShellTokenNotOpened,
  // kShellTokenNotDuplicated, kNoStartWithToken or the start's failure code
  // given by the caller; error says why.
  int64_t exitCode = 0;
  DWORD error = ERROR_SUCCESS;
  PROCESS_INFORMATION process{};
};

// The facts the rule weighs, read from this machine.
DesktopUserFacts ReadDesktopUserFacts();

// The desktop user's start when the rule and the debug privilege allow it;
// nothing when the program is to be started the normal way.
std::optional<TokenStartResult> StartAsDesktopUser(const ProcessStartRequest& request, int64_t startFailedCode);

// Starts the program with a primary copy of the token of the process
// processId, the privileges of kPrivilegesRemovedForDesktopUser removed.
TokenStartResult StartWithTokenOfProcess(DWORD processId, const ProcessStartRequest& request,
                                         int64_t startFailedCode);

// Removes those privileges from token, in order; one the token does not
// hold, or the system does not know, is passed over.
void RemoveDesktopUserPrivileges(HANDLE token);

// The integrity level (the last sub-authority of the token's mandatory
// label) of a process; nothing when it cannot be read.
std::optional<uint32_t> IntegrityLevelOf(HANDLE process);

}  // namespace quorvex

// When "Run Program As" with the user "$ZARP_UAC$" starts the program with
// the desktop user's rights instead of the engine's own: an elevated engine
// (high integrity) on Windows Vista or later, whose desktop shell runs at
// medium integrity, starts it with a copy of the shell's token. Portable, so
// the rule is tested natively.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/text.h"

namespace quorvex {

inline constexpr TextView kDesktopUser = u"$ZARP_UAC$";

inline constexpr uint32_t kHighIntegrityLevel = 0x3000;
inline constexpr uint32_t kMediumIntegrityLevel = 0x2000;

// The exit codes of a desktop-user start that failed before the program.
inline constexpr int64_t kShellProcessNotOpened = -7;
inline constexpr int64_t kShellTokenNotOpened = -8;
inline constexpr int64_t kShellTokenNotDuplicated = -9;
// The exit code when the system has no start with a token: nothing starts.
inline constexpr int64_t kNoStartWithToken = 0;

struct DesktopUserFacts {
  bool vistaOrLater = false;
  std::optional<uint32_t> engineLevel;  // missing: the level could not be read
  std::optional<uint32_t> shellLevel;   // missing: no shell window, or its level could not be read
};

// Whether the integrity levels call for the start with the shell's token.
// The debug privilege is the last condition; it is enabled only once the
// levels call for it, as enabling it changes the engine's token.
bool LevelsCallForDesktopUserStart(const DesktopUserFacts& facts);

// The privileges taken from the copy of the shell's token, in this order.
inline constexpr std::array<TextView, 18> kPrivilegesRemovedForDesktopUser = {
    u"SeCreateGlobalPrivilege",        u"SeBackupPrivilege",           u"SeCreatePagefilePrivilege",
    u"SeCreateSymbolicLinkPrivilege",  u"SeDebugPrivilege",            u"SeImpersonatePrivilege",
    u"SeIncreaseBasePriorityPrivilege", u"SeIncreaseQuotaPrivilege",   u"SeLoadDriverPrivilege",
    u"SeManageVolumePrivilege",        u"SeProfileSingleProcessPrivilege", u"SeRemoteShutdownPrivilege",
    u"SeRestorePrivilege",             u"SeSecurityPrivilege",         u"SeSystemEnvironmentPrivilege",
    u"SeSystemProfilePrivilege",       u"SeSystemtimePrivilege",       u"SeTakeOwnershipPrivilege",
};

}  // namespace quorvex

#include "commands/registry_permissions_windows.h"

#include <aclapi.h>

namespace quorvex {
namespace {

// The SID of the user the process runs as, in its own buffer.
std::vector<uint8_t> CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<uint8_t> buffer(size);
  const bool read = size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  if (!read) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  std::vector<uint8_t> copy(GetLengthSid(sid));
  CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid);
  return copy;
}

// Administrators hold the privileges to take and give ownership, but they
// are off until a program turns them on for its token.
void EnablePrivilege(const wchar_t* name) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid)) {
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  }
  CloseHandle(token);
}

void TakeOwnership(HKEY root, const wchar_t* subKey, REGSAM viewFlag, PSID user) {
  EnablePrivilege(L"SeTakeOwnershipPrivilege");
  const RegistryKey key = RegistryKey::Open(root, subKey, WRITE_OWNER | viewFlag);
  if (!key) return;
  SetSecurityInfo(key.Get(), SE_REGISTRY_KEY, OWNER_SECURITY_INFORMATION, user, nullptr, nullptr, nullptr);
}

// Opens the key with access; when its rules refuse, takes ownership (an
// owner may always read and change the rules) and tries once more.
RegistryKey OpenTakingOwnership(HKEY root, const wchar_t* subKey, REGSAM access, REGSAM viewFlag, PSID user) {
  HKEY opened = nullptr;
  const LSTATUS status = RegOpenKeyExW(root, subKey, 0, access | viewFlag, &opened);
  if (status == ERROR_SUCCESS) return RegistryKey(opened);
  if (status != ERROR_ACCESS_DENIED) return RegistryKey();
  TakeOwnership(root, subKey, viewFlag, user);
  return RegistryKey::Open(root, subKey, access | viewFlag);
}

std::vector<uint8_t> KeySecurity(HKEY key) {
  constexpr SECURITY_INFORMATION kParts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD size = 0;
  if (RegGetKeySecurity(key, kParts, nullptr, &size) != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::vector<uint8_t> descriptor(size);
  if (RegGetKeySecurity(key, kParts, descriptor.data(), &size) != ERROR_SUCCESS) return {};
  return descriptor;
}

// The saved rules with every entry of user replaced by one granting all.
bool GrantFullAccess(HKEY key, const std::vector<uint8_t>& saved, PSID user) {
  auto* descriptor = const_cast<uint8_t*>(saved.data());
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL current = nullptr;
  GetSecurityDescriptorDacl(descriptor, &present, &current, &defaulted);

  EXPLICIT_ACCESS_W entry{};
  entry.grfAccessPermissions = KEY_ALL_ACCESS;
  entry.grfAccessMode = SET_ACCESS;
  entry.grfInheritance = NO_INHERITANCE;
  entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entry.Trustee.TrusteeType = TRUSTEE_IS_USER;
  entry.Trustee.ptstrName = static_cast<LPWSTR>(user);
  PACL updated = nullptr;
  if (SetEntriesInAclW(1, &entry, present ? current : nullptr, &updated) != ERROR_SUCCESS) return false;
  const DWORD status = SetSecurityInfo(key, SE_REGISTRY_KEY, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                       user, nullptr, updated, nullptr);
  LocalFree(updated);
  return status == ERROR_SUCCESS;
}

}  // namespace

KeyPermissionOverride::KeyPermissionOverride(HKEY root, const wchar_t* subKey, REGSAM viewFlag) {
  std::vector<uint8_t> user = CurrentUserSid();
  if (user.empty()) return;
  const PSID userSid = user.data();
  {
    const RegistryKey reader = OpenTakingOwnership(root, subKey, READ_CONTROL, viewFlag, userSid);
    if (!reader) return;
    saved_ = KeySecurity(reader.Get());
  }
  if (saved_.empty()) return;
  key_ = OpenTakingOwnership(root, subKey, WRITE_DAC | WRITE_OWNER, viewFlag, userSid);
  if (!key_) return;
  overridden_ = GrantFullAccess(key_.Get(), saved_, userSid);
}

// Giving ownership back to another account needs the restore privilege; when
// that is refused the access rules are still put back.
void KeyPermissionOverride::Restore() {
  if (!key_ || saved_.empty()) return;
  EnablePrivilege(L"SeRestorePrivilege");
  if (RegSetKeySecurity(key_.Get(), OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, saved_.data()) !=
      ERROR_SUCCESS) {
    RegSetKeySecurity(key_.Get(), DACL_SECURITY_INFORMATION, saved_.data());
  }
}

}  // namespace quorvex

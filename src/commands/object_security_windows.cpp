#include "commands/object_security_windows.h"

#include <aclapi.h>

#include <cstddef>

namespace quorvex {
namespace {

class LocalAcl {
 public:
  explicit LocalAcl(PACL acl) : acl_(acl) {}
  ~LocalAcl() {
    if (acl_ != nullptr) LocalFree(acl_);
  }
  LocalAcl(const LocalAcl&) = delete;
  LocalAcl& operator=(const LocalAcl&) = delete;

 private:
  PACL acl_;
};

PSECURITY_DESCRIPTOR DescriptorOf(const std::vector<uint8_t>& saved) {
  return const_cast<uint8_t*>(saved.data());
}

bool DaclProtected(const std::vector<uint8_t>& saved) {
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  return GetSecurityDescriptorControl(DescriptorOf(saved), &control, &revision) && (control & SE_DACL_PROTECTED) != 0;
}

}  // namespace

EnabledPrivileges::EnabledPrivileges(std::initializer_list<const wchar_t*> names) {
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token_)) {
    token_ = nullptr;
    return;
  }
  const size_t size = offsetof(TOKEN_PRIVILEGES, Privileges) + names.size() * sizeof(LUID_AND_ATTRIBUTES);
  std::vector<uint8_t> request(size);
  auto* wanted = reinterpret_cast<TOKEN_PRIVILEGES*>(request.data());
  DWORD count = 0;
  for (const wchar_t* name : names) {
    if (!LookupPrivilegeValueW(nullptr, name, &wanted->Privileges[count].Luid)) continue;
    wanted->Privileges[count++].Attributes = SE_PRIVILEGE_ENABLED;
  }
  wanted->PrivilegeCount = count;
  if (count == 0) return;
  previous_.resize(size);
  DWORD previousSize = static_cast<DWORD>(previous_.size());
  if (!AdjustTokenPrivileges(token_, FALSE, wanted, previousSize, reinterpret_cast<TOKEN_PRIVILEGES*>(previous_.data()),
                             &previousSize)) {
    previous_.clear();
    return;
  }
  // Success also when the token holds none of them: ERROR_NOT_ALL_ASSIGNED.
  allEnabled_ = GetLastError() == ERROR_SUCCESS && count == names.size();
}

EnabledPrivileges::~EnabledPrivileges() {
  if (!previous_.empty()) {
    AdjustTokenPrivileges(token_, FALSE, reinterpret_cast<TOKEN_PRIVILEGES*>(previous_.data()), 0, nullptr, nullptr);
  }
  if (token_ != nullptr) CloseHandle(token_);
}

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
  if (!CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid)) return {};
  return copy;
}

bool MakeOwner(const ObjectSecurity& object, PSID user) {
  SECURITY_DESCRIPTOR descriptor;
  if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorOwner(&descriptor, user, FALSE)) {
    return false;
  }
  return object.Write(OWNER_SECURITY_INFORMATION, &descriptor);
}

bool GrantFullAccess(const ObjectSecurity& object, const std::vector<uint8_t>& saved, PSID user,
                     DWORD fullAccess) {
  if (saved.empty()) return false;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL current = nullptr;
  if (!GetSecurityDescriptorDacl(DescriptorOf(saved), &present, &current, &defaulted)) return false;

  EXPLICIT_ACCESS_W entry{};
  entry.grfAccessPermissions = fullAccess;
  entry.grfAccessMode = SET_ACCESS;
  entry.grfInheritance = NO_INHERITANCE;
  entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entry.Trustee.TrusteeType = TRUSTEE_IS_USER;
  entry.Trustee.ptstrName = static_cast<LPWSTR>(user);
  PACL updated = nullptr;
  if (SetEntriesInAclW(1, &entry, present ? current : nullptr, &updated) != ERROR_SUCCESS) return false;
  const LocalAcl ownedAcl(updated);

  SECURITY_DESCRIPTOR replacement;
  if (!InitializeSecurityDescriptor(&replacement, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorOwner(&replacement, user, FALSE) ||
      !SetSecurityDescriptorDacl(&replacement, TRUE, updated, FALSE)) {
    return false;
  }
  if (DaclProtected(saved)) SetSecurityDescriptorControl(&replacement, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
  return object.Write(OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &replacement);
}

bool RestoreOwnerAndAccess(const ObjectSecurity& object, const std::vector<uint8_t>& saved) {
  if (saved.empty()) return false;
  const EnabledPrivileges restore({L"SeRestorePrivilege"});
  return object.Write(OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, DescriptorOf(saved)) ||
         object.Write(DACL_SECURITY_INFORMATION, DescriptorOf(saved));
}

}  // namespace quorvex

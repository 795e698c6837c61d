/*
 * Takes over a registry key's security for the current user. KeyPermissionOverride reads and saves
 * the key's owner and access rules, then reopens the key with WRITE_DAC and WRITE_OWNER and grants
 * full access. Either open that is refused is retried after taking ownership. Restore writes the
 * saved descriptor back through the handle kept open. KeySecurity adapts a key handle to
 * ObjectSecurity so the shared ownership and access helpers can act on keys.
 */
#include "commands/registry_permissions_windows.h"

#include "commands/object_security_windows.h"

namespace quorvex {
namespace {

// A key's security through the registry's own calls, which also reach the
// keys of a remote computer.
class KeySecurity final : public ObjectSecurity {
 public:
  explicit KeySecurity(HKEY key) : key_(key) {}

  std::vector<uint8_t> Read() const override {
    constexpr SECURITY_INFORMATION kParts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    // The first call only asks for the size. Any other outcome, or a size of zero, yields an empty
    // descriptor, which the constructor treats as nothing to override.
    if (RegGetKeySecurity(key_, kParts, nullptr, &size) != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
    std::vector<uint8_t> descriptor(size);
    if (RegGetKeySecurity(key_, kParts, descriptor.data(), &size) != ERROR_SUCCESS) return {};
    return descriptor;
  }

  bool Write(SECURITY_INFORMATION parts, PSECURITY_DESCRIPTOR descriptor) const override {
    return RegSetKeySecurity(key_, parts, descriptor) == ERROR_SUCCESS;
  }

 private:
  HKEY key_;
};

void TakeOwnership(HKEY root, const wchar_t* subKey, REGSAM viewFlag, PSID user) {
  // The privilege stays enabled only while this scope lasts, covering the open with WRITE_OWNER
  // and the owner change.
  const EnabledPrivileges takeOwnership({L"SeTakeOwnershipPrivilege"});
  const RegistryKey key = RegistryKey::Open(root, subKey, WRITE_OWNER | viewFlag);
  if (key) MakeOwner(KeySecurity(key.Get()), user);
}

// Opens the key with access; when its rules refuse, takes ownership (an
// owner may always read and change the rules) and tries once more.
RegistryKey OpenTakingOwnership(HKEY root, const wchar_t* subKey, REGSAM access, REGSAM viewFlag, PSID user) {
  HKEY opened = nullptr;
  const LSTATUS status = RegOpenKeyExW(root, subKey, 0, access | viewFlag, &opened);
  if (status == ERROR_SUCCESS) return RegistryKey(opened);
  // Other failures, such as a missing key, are not helped by ownership, so no takeover is tried.
  if (status != ERROR_ACCESS_DENIED) return RegistryKey();
  TakeOwnership(root, subKey, viewFlag, user);
  return RegistryKey::Open(root, subKey, access | viewFlag);
}

}  // namespace

KeyPermissionOverride::KeyPermissionOverride(HKEY root, const wchar_t* subKey, REGSAM viewFlag) {
  std::vector<uint8_t> user = CurrentUserSid();
  // Without a user SID, key_ stays empty and overridden_ stays false, so Restore does nothing.
  if (user.empty()) return;
  const PSID userSid = user.data();
  {
    // The reading handle closes at the end of the block, before the writing handle is opened.
    const RegistryKey reader = OpenTakingOwnership(root, subKey, READ_CONTROL, viewFlag, userSid);
    if (!reader) return;
    saved_ = KeySecurity(reader.Get()).Read();
  }
  if (saved_.empty()) return;
  key_ = OpenTakingOwnership(root, subKey, WRITE_DAC | WRITE_OWNER, viewFlag, userSid);
  if (!key_) return;
  overridden_ = GrantFullAccess(KeySecurity(key_.Get()), saved_, userSid, KEY_ALL_ACCESS);
}

void KeyPermissionOverride::Restore() {
  // Restore does nothing when the constructor stopped early. Otherwise it writes the saved rules
  // back even when GrantFullAccess failed.
  if (!key_ || saved_.empty()) return;
  RestoreOwnerAndAccess(KeySecurity(key_.Get()), saved_);
}

}  // namespace quorvex

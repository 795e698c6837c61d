// What taking over a registry key and taking over a file have in common: the
// user the process runs as, the privileges an administrator holds switched
// off until a program turns them on, and the security descriptors that make
// that user the owner with full access and that put the saved owner and
// access rules back. Each kind of object reads and writes its security
// through its own calls (ObjectSecurity).
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace quorvex {

// One opened object's owner and access rules.
class ObjectSecurity {
 public:
  virtual ~ObjectSecurity() = default;
  // The owner and access rules as a self-relative descriptor; empty when they
  // cannot be read.
  virtual std::vector<uint8_t> Read() const = 0;
  // Writes the parts of descriptor; false when refused.
  virtual bool Write(SECURITY_INFORMATION parts, PSECURITY_DESCRIPTOR descriptor) const = 0;
};

// Turns privileges on for the process token while it lives (a name the
// system does not know or the token does not hold is skipped) and then puts
// back the state they had. Privileges count when a handle is opened, so the
// scope covers the opening as well as the change.
class EnabledPrivileges {
 public:
  explicit EnabledPrivileges(std::initializer_list<const wchar_t*> names);
  ~EnabledPrivileges();
  EnabledPrivileges(const EnabledPrivileges&) = delete;
  EnabledPrivileges& operator=(const EnabledPrivileges&) = delete;

  // Every privilege named is enabled now (the system knew it and the token
  // holds it).
  bool AllEnabled() const { return allEnabled_; }

 private:
  HANDLE token_ = nullptr;
  bool allEnabled_ = false;
  std::vector<uint8_t> previous_;  // TOKEN_PRIVILEGES of the ones this scope changed
};

// The SID of the user the process runs as, in its own buffer; empty when the
// token cannot be read.
std::vector<uint8_t> CurrentUserSid();

// Makes user the owner (the object must be open for WRITE_OWNER).
bool MakeOwner(const ObjectSecurity& object, PSID user);

// Makes user the owner and gives user fullAccess on top of the saved rules
// (every entry of user replaced by one granting all, the rules' protection
// from inheritance kept).
bool GrantFullAccess(const ObjectSecurity& object, const std::vector<uint8_t>& saved, PSID user,
                     DWORD fullAccess);

// Writes the saved owner and access rules back. Giving ownership back to
// another account needs the restore privilege; when that is refused the
// access rules are still put back.
bool RestoreOwnerAndAccess(const ObjectSecurity& object, const std::vector<uint8_t>& saved);

}  // namespace quorvex

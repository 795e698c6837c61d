#include "commands/file_permissions_windows.h"

#include <windows.h>

#include "commands/file_content.h"
#include "commands/object_security_windows.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// A file's or folder's security through its open handle.
class FileSecurity final : public ObjectSecurity {
 public:
  explicit FileSecurity(HANDLE file) : file_(file) {}

  std::vector<uint8_t> Read() const override {
    constexpr SECURITY_INFORMATION kParts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    GetKernelObjectSecurity(file_, kParts, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<uint8_t> descriptor(size);
    if (!GetKernelObjectSecurity(file_, kParts, descriptor.data(), size, &size)) return {};
    return descriptor;
  }

  bool Write(SECURITY_INFORMATION parts, PSECURITY_DESCRIPTOR descriptor) const override {
    return SetKernelObjectSecurity(file_, parts, descriptor) != FALSE;
  }

 private:
  HANDLE file_;
};

// Opens path (a file or a folder; a link itself, never what it points to)
// for changing its security only. Such an open does not collide with
// programs that hold the file without sharing, and with the backup and
// restore privileges on, the access rules do not stand in its way.
FileHandle OpenForSecurity(const Text& path, DWORD access) {
  return FileHandle(CreateFileW(Wide(path), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Opens path with access; when its rules refuse, takes ownership (an owner
// may always read and change the rules) and tries once more.
FileHandle OpenTakingOwnership(const Text& path, DWORD access, PSID user) {
  FileHandle file = OpenForSecurity(path, access);
  if (file.IsOpen() || GetLastError() != ERROR_ACCESS_DENIED) return file;
  {
    const FileHandle owner = OpenForSecurity(path, WRITE_OWNER);
    if (owner.IsOpen()) MakeOwner(FileSecurity(owner.Get()), user);
  }
  return OpenForSecurity(path, access);
}

}  // namespace

SavedPermissions OverridePermissions(const Text& path) {
  SavedPermissions saved;
  saved.path_ = path;
  std::vector<uint8_t> user = CurrentUserSid();
  if (user.empty()) return saved;
  const PSID userSid = user.data();
  const EnabledPrivileges privileges({L"SeBackupPrivilege", L"SeRestorePrivilege", L"SeTakeOwnershipPrivilege"});
  {
    const FileHandle reader = OpenTakingOwnership(path, READ_CONTROL, userSid);
    if (!reader.IsOpen()) return saved;
    saved.descriptor_ = FileSecurity(reader.Get()).Read();
  }
  if (saved.descriptor_.empty()) return saved;
  const FileHandle writer = OpenTakingOwnership(path, WRITE_DAC | WRITE_OWNER, userSid);
  if (!writer.IsOpen()) return saved;
  saved.overridden_ = GrantFullAccess(FileSecurity(writer.Get()), saved.descriptor_, userSid, FILE_ALL_ACCESS);
  return saved;
}

void RestorePermissions(const SavedPermissions& saved) {
  if (saved.descriptor_.empty()) return;
  const EnabledPrivileges privileges({L"SeRestorePrivilege", L"SeTakeOwnershipPrivilege"});
  const FileHandle writer = OpenForSecurity(saved.path_, WRITE_DAC | WRITE_OWNER);
  if (writer.IsOpen()) RestoreOwnerAndAccess(FileSecurity(writer.Get()), saved.descriptor_);
}

}  // namespace quorvex

#include "platform/folder_removal.h"

#include <windows.h>

#include <aclapi.h>

#include <memory>
#include <vector>

#include "platform/find_handle.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

constexpr int kRemovalPasses = 3;

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

struct LocalFreer {
  void operator()(void* memory) const { LocalFree(memory); }
};

bool Exists(const Text& longPath) { return GetFileAttributesW(Wide(longPath)) != INVALID_FILE_ATTRIBUTES; }

// Makes the current account the owner of a file with full control, so that
// a file whose access list shuts the account out can still be deleted.
// Prepared once per removal, when the first file needs it: the account and
// its access list do not change, and most removals never need them.
class OwnershipReset {
 public:
  void Apply(const Text& longPath) {
    if (!prepared_) Prepare();
    if (!user_ || !accessList_) return;
    // The result does not matter: deletion is tried whatever happens here.
    SetNamedSecurityInfoW(const_cast<LPWSTR>(Wide(longPath)), SE_FILE_OBJECT,
                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, user_, nullptr,
                          static_cast<ACL*>(accessList_.get()), nullptr);
  }

 private:
  void Prepare() {
    prepared_ = true;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    OwnedHandle ownedToken(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) return;
    userBuffer_.resize(size);
    if (!GetTokenInformation(token, TokenUser, userBuffer_.data(), size, &size)) return;
    user_ = reinterpret_cast<TOKEN_USER*>(userBuffer_.data())->User.Sid;

    EXPLICIT_ACCESSW access{};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    access.Trustee.ptstrName = static_cast<LPWSTR>(user_);
    ACL* acl = nullptr;
    if (SetEntriesInAclW(1, &access, nullptr, &acl) == ERROR_SUCCESS) accessList_.reset(acl);
  }

  bool prepared_ = false;
  std::vector<BYTE> userBuffer_;
  PSID user_ = nullptr;
  std::unique_ptr<void, LocalFreer> accessList_;
};

// Links never come here: their security and attributes would be changed on
// their targets. A file the account may delete goes at the first attempt;
// only one that refuses gets the account's ownership, full control and
// normal attributes before it is deleted again.
void DeleteOneFile(const Text& path, OwnershipReset& ownership) {
  if (DeleteFileW(Wide(path))) return;
  ownership.Apply(path);
  SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(Wide(path));
  if (!Exists(path)) return;
  // Still there (open elsewhere without delete sharing, for example): it goes
  // when the last handle closes.
  HANDLE handle = CreateFileW(Wide(path), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT,
                              nullptr);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

bool IsNameSurrogate(const WIN32_FIND_DATAW& entry) {
  return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(entry.dwReserved0);
}

void RemoveLink(const Text& path, bool isFolder) {
  if (isFolder) {
    RemoveDirectoryW(Wide(path));
  } else {
    DeleteFileW(Wide(path));
  }
}

// Deletes everything below folder (a "\\?\" path with a trailing backslash).
void DeleteContents(const Text& folder, OwnershipReset& ownership) {
  WIN32_FIND_DATAW entry{};
  FindHandle search(FindFirstFileExW(Wide(folder + u"*"), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (!search.valid()) return;
  do {
    const Text name = FromWide(entry.cFileName);
    if (name == u"." || name == u"..") continue;
    const Text path = folder + name;
    const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (IsNameSurrogate(entry)) {
      RemoveLink(path, isFolder);
    } else if (isFolder) {
      DeleteContents(path + u'\\', ownership);
      SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_NORMAL);
      RemoveDirectoryW(Wide(path));
    } else {
      DeleteOneFile(path, ownership);
    }
  } while (FindNextFileW(search.get(), &entry));
}

bool IsLinkItself(const Text& longPath) {
  const DWORD attributes = GetFileAttributesW(Wide(longPath));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

Text WithoutTrailingBackslash(Text path) {
  while (path.size() > 1 && path.back() == u'\\') path.pop_back();
  return path;
}

// Deletes everything below root (a "\\?\" path without trailing
// backslash) and removes it; true when the folder is gone.
bool RemovalPass(const Text& root, OwnershipReset& ownership) {
  // A support folder replaced by a link is removed as a link: what it points
  // to is not ours.
  if (IsLinkItself(root)) return RemoveDirectoryW(Wide(root)) != FALSE;
  DeleteContents(root + u'\\', ownership);
  SetFileAttributesW(Wide(root), FILE_ATTRIBUTE_NORMAL);
  return RemoveDirectoryW(Wide(root)) != FALSE;
}

}  // namespace

Text LongPathForm(TextView path) {
  if (path.starts_with(u"\\\\?\\")) return Text(path);
  if (path.starts_with(u"\\\\")) return u"\\\\?\\UNC\\" + Text(path.substr(2));
  return u"\\\\?\\" + Text(path);
}

void EmptyFolderTree(TextView folder) {
  OwnershipReset ownership;
  const Text root = WithoutTrailingBackslash(LongPathForm(folder));
  RemovalPass(root, ownership);
  CreateDirectoryW(Wide(root), nullptr);
}

bool RemoveFolderTree(TextView folder) {
  const Text root = WithoutTrailingBackslash(LongPathForm(folder));
  if (!Exists(root)) return true;
  OwnershipReset ownership;
  // A pass that removes the folder has left nothing for another pass: the
  // passes are repeated only while something stays behind.
  for (int pass = 0; pass < kRemovalPasses; ++pass) {
    if (RemovalPass(root, ownership)) break;
  }
  return !Exists(root);
}

}  // namespace quorvex

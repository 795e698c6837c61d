/*
 * Prepares and inspects registry keys for tests through the Win32 registry and security APIs.
 * Every helper opens its key through OpenKey, which keeps the status of the open or create call
 * for failure messages. TestRegistryKey clears its tree in both the 32-bit and 64-bit views from
 * its constructor and destructor by calling RemoveRegistryTree. That function first runs
 * AllowRegistryAccess, which takes ownership where needed and grants full access down the tree, so
 * keys locked by RestrictRegistryAccess can still be deleted. Reads grow their buffer on demand,
 * and RegistryListing walks a subtree with an explicit stack and returns sorted lines.
 */
#include "tests/support/registry_test_key.h"

#include <aclapi.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/registry_key.h"
#include "platform/wide_text.h"
#include "tests/support/unique_handle.h"

namespace quorvex::test_support {
namespace {

// Converts through the platform wide-text helpers so that paths and names appear as UTF-8 in gtest
// failure messages.
std::string ToUtf8(const std::wstring& text) { return TextToUtf8(FromWide(text)); }

// Longest key or value name the registry allows, and its zero.
constexpr DWORD kNameCapacity = 16384;

// Selects which RegistryKey factory the OpenKey constructor calls. CreateRegistryKey and
// SetRegistryValue use CreateMissing, while every read and existence check uses the default
// OpenExisting.
enum class KeyOpening { OpenExisting, CreateMissing };

// A key opened or created through the platform's key owner, with the
// system's answer kept for failure messages.
class OpenKey {
 public:
  // Callers OR view flags such as KEY_WOW64_32KEY into access, so the view travels inside that one
  // argument.
  OpenKey(HKEY root, const std::wstring& path, REGSAM access, KeyOpening opening = KeyOpening::OpenExisting)
      : key_(opening == KeyOpening::OpenExisting ? RegistryKey::Open(root, path.c_str(), access, &status_)
                                                 : RegistryKey::Create(root, path.c_str(), access, &status_)) {}

  HKEY Get() const { return key_.Get(); }
  LSTATUS Status() const { return status_; }
  // Callers test this before Get(). When it is false, Status() holds the reason, which
  // AllowRegistryAccess and RemoveRegistryTree check as ERROR_ACCESS_DENIED or
  // ERROR_FILE_NOT_FOUND.
  explicit operator bool() const { return key_.IsOpen(); }

 private:
  LONG status_ = ERROR_SUCCESS;  // before key_, which sets it
  RegistryKey key_;
};

// An empty path means the name alone. For example, Joined("", "A") is "A" and Joined("P", "A") is
// "P\A".
std::wstring Joined(const std::wstring& path, std::wstring_view name) {
  return path.empty() ? std::wstring(name) : path + L"\\" + std::wstring(name);
}

// The SID of the user the test runs as.
std::vector<BYTE> CurrentUserSid() {
  // Returns an empty vector when the token cannot be opened or queried, and callers treat empty as
  // failure.
  HANDLE opened = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return {};
  const UniqueHandle token(opened);
  DWORD size = 0;
  // This first call passes no buffer and only reports the required size in size, so its failure is
  // expected and ignored.
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (size == 0 || !GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return {};
  // The SID points into buffer, which is freed on return, so it is copied into a vector of exactly
  // GetLengthSid bytes.
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  std::vector<BYTE> copy(GetLengthSid(sid));
  CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid);
  return copy;
}

// Does nothing when the token cannot be opened or the privilege name is unknown.
// AllowRegistryAccess calls it just before trying to take ownership of a key.
void EnablePrivilege(const wchar_t* name) {
  HANDLE opened = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &opened)) return;
  const UniqueHandle token(opened);
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid)) {
    // The result is ignored, because AllowRegistryAccess only changes the owner when its
    // WRITE_OWNER open succeeds.
    AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr);
  }
}

// Full access for the user, with the parent's inherited rules back in force.
void GrantFullAccess(HKEY key, PSID user) {
  // SET_ACCESS with no existing list produces a list holding just this one allow entry.
  // SUB_CONTAINERS_AND_OBJECTS_INHERIT lets sub-keys inherit that entry.
  EXPLICIT_ACCESS_W entry{};
  entry.grfAccessPermissions = KEY_ALL_ACCESS;
  entry.grfAccessMode = SET_ACCESS;
  entry.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
  entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entry.Trustee.TrusteeType = TRUSTEE_IS_USER;
  entry.Trustee.ptstrName = static_cast<LPWSTR>(user);
  PACL acl = nullptr;
  if (SetEntriesInAclW(1, &entry, nullptr, &acl) != ERROR_SUCCESS) return;
  // UNPROTECTED_DACL_SECURITY_INFORMATION undoes the protection that RestrictRegistryAccess sets,
  // so entries inherited from the parent apply again alongside this one.
  SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                  nullptr, acl, nullptr);
  // SetEntriesInAclW allocates the list for the caller to free with LocalFree. This is reached
  // only on success, because on failure acl was never set.
  LocalFree(acl);
}

}  // namespace

TestRegistryKey::TestRegistryKey(HKEY root, std::wstring path, REGSAM view)
    : root_(root), path_(std::move(path)), view_(view) {
  RemoveFromBothViews();  // left over by a killed earlier run
  // A failed create marks the test failed without stopping it, and the message carries the status.
  EXPECT_TRUE(CreateRegistryKey(root_, path_, view_));
}

// Runs however the test ends, including after an ASSERT that returned early from the test body.
TestRegistryKey::~TestRegistryKey() { RemoveFromBothViews(); }

// A test that writes through the other view (a 32-bit setup, a bitness
// mode) leaves its keys there; both are this test's.
void TestRegistryKey::RemoveFromBothViews() const {
  // Each call returns at once when the key is missing in that view, so clearing both views is
  // cheap when a test used only one.
  RemoveRegistryTree(root_, path_, KEY_WOW64_64KEY);
  RemoveRegistryTree(root_, path_, KEY_WOW64_32KEY);
}

std::wstring TestRegistryKey::Below(std::wstring_view subKey) const {
  // For example, Below("") gives path_ itself and Below("A\B") gives path_\A\B.
  return subKey.empty() ? path_ : Joined(path_, subKey);
}

::testing::AssertionResult CreateRegistryKey(HKEY root, const std::wstring& path, REGSAM view) {
  // The handle closes when key leaves scope, so only the key itself stays behind.
  const OpenKey key(root, path, KEY_ALL_ACCESS | view, KeyOpening::CreateMissing);
  if (!key) return ::testing::AssertionFailure() << "cannot create " << ToUtf8(path) << ": " << key.Status();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SetRegistryValue(HKEY root, const std::wstring& path, const std::wstring& name, DWORD type,
                                            const std::vector<BYTE>& data, REGSAM view) {
  const OpenKey key(root, path, KEY_ALL_ACCESS | view, KeyOpening::CreateMissing);
  // A failed open or create is reported with its own status, so the message shows whether the key
  // or the value failed.
  const LSTATUS status =
      key ? RegSetValueExW(key.Get(), name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()))
          : key.Status();
  if (status != ERROR_SUCCESS) {
    return ::testing::AssertionFailure() << "cannot set " << ToUtf8(path) << ":" << ToUtf8(name) << ": " << status;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SetRegistryString(HKEY root, const std::wstring& path, const std::wstring& name,
                                             const std::wstring& text, DWORD type, REGSAM view) {
  const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
  // The byte count counts two bytes per character plus the terminating zero, so "64" gives (2 + 1)
  // * 2 = 6 bytes.
  return SetRegistryValue(root, path, name, type, std::vector<BYTE>(bytes, bytes + (text.size() + 1) * 2), view);
}

::testing::AssertionResult SetRegistryDword(HKEY root, const std::wstring& path, const std::wstring& name, DWORD number,
                                            REGSAM view) {
  std::vector<BYTE> bytes(sizeof number);
  // Copies the number in memory order, which on Windows is REG_DWORD's little-endian layout:
  // 0xFFFFFFFE is stored as FE FF FF FF.
  std::memcpy(bytes.data(), &number, sizeof number);
  return SetRegistryValue(root, path, name, REG_DWORD, bytes, view);
}

std::optional<RegistryValue> ReadRegistryValue(HKEY root, const std::wstring& path, const std::wstring& name,
                                               REGSAM view) {
  const OpenKey key(root, path, KEY_QUERY_VALUE | view);
  if (!key) return std::nullopt;
  RegistryValue value;
  // The loop starts with an empty buffer so that the first call only asks for the size. It then
  // grows the buffer to the reported size and retries, which also covers a value that grew between
  // two calls.
  for (;;) {
    DWORD size = static_cast<DWORD>(value.data.size());
    const LSTATUS status =
        RegQueryValueExW(key.Get(), name.c_str(), nullptr, &value.type, value.data.empty() ? nullptr : value.data.data(),
                         &size);
    // With a null data pointer the query succeeds and reports the size instead of returning
    // ERROR_MORE_DATA, hence the second test. A zero-length value ends on the first pass with
    // empty data.
    if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && value.data.empty() && size > 0)) {
      value.data.resize(size);
      continue;
    }
    if (status != ERROR_SUCCESS) return std::nullopt;
    // Trims the vector to the byte count that size now reports for the value.
    value.data.resize(size);
    return value;
  }
}

std::optional<std::wstring> ReadRegistryString(HKEY root, const std::wstring& path, const std::wstring& name,
                                               REGSAM view) {
  const std::optional<RegistryValue> value = ReadRegistryValue(root, path, name, view);
  if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
  // An odd trailing byte is dropped by the division. Every trailing zero is then stripped, so a
  // string stored with or without its terminator reads back the same.
  std::wstring text(value->data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), value->data.data(), text.size() * sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

std::optional<DWORD> ReadRegistryDword(HKEY root, const std::wstring& path, const std::wstring& name, REGSAM view) {
  const std::optional<RegistryValue> value = ReadRegistryValue(root, path, name, view);
  // A REG_DWORD whose size is not four bytes is refused rather than read in part.
  if (!value || value->type != REG_DWORD || value->data.size() != sizeof(DWORD)) return std::nullopt;
  DWORD number = 0;
  std::memcpy(&number, value->data.data(), sizeof number);
  return number;
}

bool RegistryKeyExists(HKEY root, const std::wstring& path, REGSAM view) {
  // Any open failure counts as absent, so a key locked with no access reports false.
  return OpenKey(root, path, KEY_QUERY_VALUE | view).Status() == ERROR_SUCCESS;
}

bool RegistryValueExists(HKEY root, const std::wstring& path, const std::wstring& name, REGSAM view) {
  const OpenKey key(root, path, KEY_QUERY_VALUE | view);
  // Passing null for every output only asks whether the value can be queried. The default value is
  // named "".
  return key && RegQueryValueExW(key.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

namespace {

// The names an enumeration call (RegEnumValueW or RegEnumKeyExW) gives for
// the key, in the registry's order.
template <typename Enumerate>
std::vector<std::wstring> EnumeratedNames(HKEY root, const std::wstring& path, REGSAM view, Enumerate enumerate) {
  // One buffer of kNameCapacity characters is reused. length is reset before each call because the
  // call overwrites it with the name's length. The loop stops at the first status other than
  // success, so a key that cannot be opened gives an empty list.
  std::vector<std::wstring> names;
  const OpenKey key(root, path, KEY_READ | view);
  if (!key) return names;
  std::wstring name(kNameCapacity, L'\0');
  for (DWORD index = 0;; ++index) {
    DWORD length = kNameCapacity;
    if (enumerate(key.Get(), index, name.data(), &length) != ERROR_SUCCESS) break;
    names.emplace_back(name.data(), length);
  }
  return names;
}

}  // namespace

std::vector<std::wstring> RegistryValueNames(HKEY root, const std::wstring& path, REGSAM view) {
  return EnumeratedNames(root, path, view, [](HKEY key, DWORD index, wchar_t* name, DWORD* length) {
    return RegEnumValueW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

std::vector<std::wstring> RegistrySubKeyNames(HKEY root, const std::wstring& path, REGSAM view) {
  return EnumeratedNames(root, path, view, [](HKEY key, DWORD index, wchar_t* name, DWORD* length) {
    return RegEnumKeyExW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

// Walks the tree depth-first with a stack of paths relative to path, starting with "" for path
// itself, and the final sort makes the order independent of the walk. For example, key A holding
// value V and sub-key B lists "A\", "A\:V" and "A\B\".
std::vector<std::string> RegistryListing(HKEY root, const std::wstring& path, REGSAM view) {
  std::vector<std::string> listing;
  // A key that cannot be read yields an empty listing, the same as an empty key does.
  if (OpenRegistryKeyStatus(root, path, KEY_READ, view) != ERROR_SUCCESS) return listing;
  std::vector<std::wstring> pending{L""};
  while (!pending.empty()) {
    const std::wstring relative = pending.back();
    pending.pop_back();
    // prefix ends in a backslash except at the top, so values of path itself list as ":Name" and
    // the top key adds no line of its own.
    const std::wstring prefix = relative.empty() ? L"" : relative + L"\\";
    if (!relative.empty()) listing.push_back(ToUtf8(prefix));
    const std::wstring full = Joined(path, relative);
    for (const std::wstring& name : RegistryValueNames(root, full, view)) listing.push_back(ToUtf8(prefix + L":" + name));
    for (const std::wstring& name : RegistrySubKeyNames(root, full, view)) pending.push_back(Joined(relative, name));
  }
  std::sort(listing.begin(), listing.end());
  return listing;
}

LSTATUS OpenRegistryKeyStatus(HKEY root, const std::wstring& path, REGSAM access, REGSAM view) {
  return OpenKey(root, path, access | view).Status();
}

::testing::AssertionResult RestrictRegistryAccess(HKEY root, const std::wstring& path, REGSAM allowed, REGSAM view) {
  // With allowed 0, an initialized ACL with no entries is passed, and it grants nobody any access.
  ACL empty{};
  PACL rules = &empty;
  PACL built = nullptr;
  std::vector<BYTE> user = CurrentUserSid();
  if (allowed == 0) {
    if (!InitializeAcl(&empty, sizeof empty, ACL_REVISION)) {
      return ::testing::AssertionFailure() << "InitializeAcl failed: " << GetLastError();
    }
  } else {
    EXPLICIT_ACCESS_W entry{};
    entry.grfAccessPermissions = allowed;
    entry.grfAccessMode = SET_ACCESS;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_USER;
    entry.Trustee.ptstrName = static_cast<LPWSTR>(static_cast<void*>(user.data()));
    // An empty SID vector means CurrentUserSid failed, so no entry can name the user.
    if (user.empty() || SetEntriesInAclW(1, &entry, nullptr, &built) != ERROR_SUCCESS) {
      return ::testing::AssertionFailure() << "cannot build the access rules for " << ToUtf8(path);
    }
    rules = built;
  }
  // Only WRITE_DAC is requested, so the rules can be replaced even when the current ones grant
  // little else.
  const OpenKey key(root, path, WRITE_DAC | view);
  // PROTECTED_DACL_SECURITY_INFORMATION blocks entries inherited from the parent, so the list
  // passed here becomes the key's complete set of rules.
  const DWORD status = key ? SetSecurityInfo(key.Get(), SE_REGISTRY_KEY,
                                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                             nullptr, nullptr, rules, nullptr)
                           : static_cast<DWORD>(key.Status());
  // Freed after the set on both the success and failure paths.
  if (built != nullptr) LocalFree(built);
  if (status != ERROR_SUCCESS) return ::testing::AssertionFailure() << "cannot lock " << ToUtf8(path) << ": " << status;
  return ::testing::AssertionSuccess();
}

void AllowRegistryAccess(HKEY root, const std::wstring& path, REGSAM view) {
  std::vector<BYTE> user = CurrentUserSid();
  if (user.empty()) return;
  {
    OpenKey rules(root, path, WRITE_DAC | view);
    // Ownership is taken only when the rules refuse even WRITE_DAC. The owner can always change
    // the rules, and the second open below relies on that.
    if (rules.Status() == ERROR_ACCESS_DENIED) {
      EnablePrivilege(L"SeTakeOwnershipPrivilege");
      const OpenKey owner(root, path, WRITE_OWNER | view);
      if (owner) {
        SetSecurityInfo(owner.Get(), SE_REGISTRY_KEY, OWNER_SECURITY_INFORMATION, user.data(), nullptr, nullptr,
                        nullptr);
      }
    }
  }
  {
    // The key is opened again so that WRITE_DAC is checked against the new owner.
    const OpenKey rules(root, path, WRITE_DAC | view);
    if (!rules) return;
    GrantFullAccess(rules.Get(), user.data());
  }
  // Sub-keys are listed only after this key grants full access, because a key locked with no
  // access cannot be enumerated.
  for (const std::wstring& name : RegistrySubKeyNames(root, path, view)) {
    AllowRegistryAccess(root, Joined(path, name), view);
  }
}

void RemoveRegistryTree(HKEY root, const std::wstring& path, REGSAM view) {
  // Only ERROR_FILE_NOT_FOUND means the key is missing. An access-denied open still goes on, since
  // a locked key does exist.
  if (OpenRegistryKeyStatus(root, path, READ_CONTROL, view) == ERROR_FILE_NOT_FOUND) return;
  // Unlocks the whole tree first so that RegDeleteTreeW can open and remove every sub-key.
  AllowRegistryAccess(root, path, view);
  {
    // RegDeleteTreeW on the root and a path would work in the 64-bit view
    // only, so the tree is emptied through a key opened in the view.
    const OpenKey key(root, path, KEY_ALL_ACCESS | view);
    if (key) RegDeleteTreeW(key.Get(), nullptr);
  }
  // RegDeleteTreeW with a null sub-key empties the key but leaves it in place, so the key itself
  // is deleted here in the given view.
  RegDeleteKeyExW(root, path.c_str(), view, 0);
}

}  // namespace quorvex::test_support

// The registry as tests prepare and inspect it through the Windows API: keys
// named after the test that are removed before and after in both views
// (locked ones included), values of any type written and read back, access
// rules that shut the user out, and a listing of a subtree.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::test_support {

// root\path created in one registry view (0, KEY_WOW64_32KEY or
// KEY_WOW64_64KEY); the tree of that name is removed from both views, locked
// keys included, when the test starts and when the owner goes, however the
// test ends. The key is created with its parents but only the key itself is
// removed: name it after the test below an existing key.
class TestRegistryKey {
 public:
  TestRegistryKey(HKEY root, std::wstring path, REGSAM view = 0);
  ~TestRegistryKey();
  TestRegistryKey(const TestRegistryKey&) = delete;
  TestRegistryKey& operator=(const TestRegistryKey&) = delete;

  HKEY Root() const { return root_; }
  REGSAM View() const { return view_; }
  const std::wstring& Path() const { return path_; }
  // The path of a key below this one ("" for the key itself).
  std::wstring Below(std::wstring_view subKey) const;

 private:
  void RemoveFromBothViews() const;

  HKEY root_;
  std::wstring path_;
  REGSAM view_;
};

::testing::AssertionResult CreateRegistryKey(HKEY root, const std::wstring& path, REGSAM view = 0);
// Create the key when missing and set the value ("" is the default value).
::testing::AssertionResult SetRegistryValue(HKEY root, const std::wstring& path, const std::wstring& name, DWORD type,
                                            const std::vector<BYTE>& data, REGSAM view = 0);
::testing::AssertionResult SetRegistryString(HKEY root, const std::wstring& path, const std::wstring& name,
                                             const std::wstring& text, DWORD type = REG_SZ, REGSAM view = 0);
::testing::AssertionResult SetRegistryDword(HKEY root, const std::wstring& path, const std::wstring& name, DWORD number,
                                            REGSAM view = 0);

// A value as stored: its type and bytes.
struct RegistryValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  bool operator==(const RegistryValue&) const = default;
};
// Nothing when the key or the value is missing or cannot be read.
std::optional<RegistryValue> ReadRegistryValue(HKEY root, const std::wstring& path, const std::wstring& name,
                                               REGSAM view = 0);
// The text of a REG_SZ or REG_EXPAND_SZ value as stored (not expanded).
std::optional<std::wstring> ReadRegistryString(HKEY root, const std::wstring& path, const std::wstring& name,
                                               REGSAM view = 0);
std::optional<DWORD> ReadRegistryDword(HKEY root, const std::wstring& path, const std::wstring& name,
                                       REGSAM view = 0);
bool RegistryKeyExists(HKEY root, const std::wstring& path, REGSAM view = 0);
bool RegistryValueExists(HKEY root, const std::wstring& path, const std::wstring& name, REGSAM view = 0);

// The key's value names or sub-key names in the order the registry returns
// them; the default value is "".
std::vector<std::wstring> RegistryValueNames(HKEY root, const std::wstring& path, REGSAM view = 0);
std::vector<std::wstring> RegistrySubKeyNames(HKEY root, const std::wstring& path, REGSAM view = 0);

// Every key below path and every value, sorted: "Sub\Key\" for a key,
// "Sub\Key\:Name" for a value ("" stands for path itself, ":" alone for its
// default value). Locked keys must be opened first (AllowRegistryAccess).
std::vector<std::string> RegistryListing(HKEY root, const std::wstring& path, REGSAM view = 0);

// The result of opening the key with access (ERROR_SUCCESS, ERROR_ACCESS_DENIED, ...).
LSTATUS OpenRegistryKeyStatus(HKEY root, const std::wstring& path, REGSAM access, REGSAM view = 0);

// Replaces the key's access rules by a protected list (nothing inherited)
// that grants the current user only the access given; with no access nobody
// may open it, only its owner may still read and change the rules.
::testing::AssertionResult RestrictRegistryAccess(HKEY root, const std::wstring& path, REGSAM allowed = 0,
                                                  REGSAM view = 0);
// Gives the current user full access to the key and every key below it
// again, taking ownership where the rules refuse even that.
void AllowRegistryAccess(HKEY root, const std::wstring& path, REGSAM view = 0);

// Removes the key and everything below it, locked keys included; a missing
// key is fine.
void RemoveRegistryTree(HKEY root, const std::wstring& path, REGSAM view = 0);

}  // namespace quorvex::test_support

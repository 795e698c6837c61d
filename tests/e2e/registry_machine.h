// The registry as an end-to-end test prepares and inspects it through the
// Windows API: keys named after the test that are removed before and after
// (locked ones included), values of any type, access rules that shut the
// user out, and a listing of a subtree to compare after a run.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quorvex::e2e {

// root\path in one registry view (0, KEY_WOW64_32KEY or KEY_WOW64_64KEY),
// removed with everything below it when the test starts and when it ends.
class TestRegistryKey {
 public:
  TestRegistryKey(HKEY root, std::wstring path, REGSAM view = 0);
  ~TestRegistryKey();
  TestRegistryKey(const TestRegistryKey&) = delete;
  TestRegistryKey& operator=(const TestRegistryKey&) = delete;

  const std::wstring& Path() const { return path_; }
  // The path of a key below this one ("" for the key itself).
  std::wstring Below(std::wstring_view subKey) const;

 private:
  HKEY root_;
  std::wstring path_;
  REGSAM view_;
};

::testing::AssertionResult CreateRegistryKey(HKEY root, const std::wstring& path, REGSAM view = 0);
// Creates the key when missing and sets the value to the bytes.
::testing::AssertionResult SetRegistryValue(HKEY root, const std::wstring& path, const std::wstring& name, DWORD type,
                                            const std::vector<BYTE>& data, REGSAM view = 0);
::testing::AssertionResult SetRegistryString(HKEY root, const std::wstring& path, const std::wstring& name,
                                             const std::wstring& text, DWORD type = REG_SZ, REGSAM view = 0);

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

// Replaces the key's access rules by an empty protected list: nobody may
// open it, only its owner may still read and change the rules.
::testing::AssertionResult DenyRegistryAccess(HKEY root, const std::wstring& path, REGSAM view = 0);
// Gives the current user full access to the key and every key below it
// again, taking ownership where the rules refuse even that.
void AllowRegistryAccess(HKEY root, const std::wstring& path, REGSAM view = 0);

// Removes the key and everything below it, locked keys included; a missing
// key is fine.
void RemoveRegistryTree(HKEY root, const std::wstring& path, REGSAM view = 0);

}  // namespace quorvex::e2e

// The file operations Windows carries out at its next start
// (PendingFileRenameOperations), put back as they were when the guard goes:
// tests that make the engine leave a file for deletion at restart keep the
// prefix's machine state as they found it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "tests/support/registry_test_key.h"
#include "tests/support/saved_registry_value.h"

namespace quorvex::testing {

class PendingRenamesGuard {
 public:
  // The operations as a list of texts, each followed by its zero.
  static std::optional<std::wstring> Read() {
    const auto value = test_support::ReadRegistryValue(HKEY_LOCAL_MACHINE, kSessionManager, kPendingRenames);
    if (!value || value->type != REG_MULTI_SZ) return std::nullopt;
    return std::wstring(reinterpret_cast<const wchar_t*>(value->data.data()), value->data.size() / sizeof(wchar_t));
  }

 private:
  static constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  static constexpr wchar_t kPendingRenames[] = L"PendingFileRenameOperations";

  test_support::SavedRegistryValue saved_{HKEY_LOCAL_MACHINE, kSessionManager, 0, kPendingRenames};
};

}  // namespace quorvex::testing

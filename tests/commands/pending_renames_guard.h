// The file operations Windows carries out at its next start
// (PendingFileRenameOperations), put back as they were when the guard goes:
// tests that make the engine leave a file for deletion at restart keep the
// prefix's machine state as they found it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace quorvex::testing {

class PendingRenamesGuard {
 public:
  PendingRenamesGuard() : saved_(Read()) {}
  ~PendingRenamesGuard() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    if (saved_) {
      RegSetValueExW(key, kPendingRenames, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(saved_->data()),
                     static_cast<DWORD>(saved_->size() * sizeof(wchar_t)));
    } else {
      RegDeleteValueW(key, kPendingRenames);
    }
    RegCloseKey(key);
  }
  PendingRenamesGuard(const PendingRenamesGuard&) = delete;
  PendingRenamesGuard& operator=(const PendingRenamesGuard&) = delete;

  static std::optional<std::wstring> Read() {
    DWORD size = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kSessionManager, kPendingRenames, RRF_RT_REG_MULTI_SZ, nullptr, nullptr,
                     &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    std::wstring data(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kSessionManager, kPendingRenames, RRF_RT_REG_MULTI_SZ, nullptr, data.data(),
                     &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    data.resize(size / sizeof(wchar_t));
    return data;
  }

 private:
  static constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  static constexpr wchar_t kPendingRenames[] = L"PendingFileRenameOperations";

  std::optional<std::wstring> saved_;
};

}  // namespace quorvex::testing

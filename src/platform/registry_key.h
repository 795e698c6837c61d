// An owned registry key handle, closed when its owner ends. The one owner of
// HKEY handles in the engine: commands, the runner's host and the install
// engine all open keys through it.
#pragma once

#include <windows.h>

#include <utility>

namespace quorvex {

class RegistryKey {
 public:
  RegistryKey() = default;
  // Takes ownership of an open key.
  explicit RegistryKey(HKEY key) : key_(key) {}
  ~RegistryKey() { Close(); }
  RegistryKey(RegistryKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
  RegistryKey& operator=(RegistryKey&& other) noexcept {
    if (this != &other) {
      Close();
      key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Opens subKey below parent without creating it (view flags belong in
  // access); an empty key on failure, with the system's code in *error.
  static RegistryKey Open(HKEY parent, const wchar_t* subKey, REGSAM access, LONG* error = nullptr);
  // Opens subKey below parent, creating it and the keys above it when
  // missing; *created tells whether the key itself was new.
  static RegistryKey Create(HKEY parent, const wchar_t* subKey, REGSAM access, LONG* error = nullptr,
                            bool* created = nullptr);

  HKEY Get() const { return key_; }
  bool IsOpen() const { return key_ != nullptr; }
  explicit operator bool() const { return key_ != nullptr; }

 private:
  void Close() {
    if (key_ != nullptr) RegCloseKey(std::exchange(key_, nullptr));
  }
  HKEY key_ = nullptr;
};

}  // namespace quorvex

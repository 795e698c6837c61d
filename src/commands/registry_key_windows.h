// An owned registry key handle, closed when it goes out of scope, and the
// root key of a script's root number on this computer or a remote one.
#pragma once

#include <windows.h>

#include <utility>

#include "commands/registry_access.h"

namespace quorvex {

class RegistryKey {
 public:
  RegistryKey() = default;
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

  HKEY Get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

  // Opens subKey below parent without creating it; an empty key on failure.
  static RegistryKey Open(HKEY parent, const wchar_t* subKey, REGSAM access);

 private:
  void Close() {
    if (key_ != nullptr) RegCloseKey(std::exchange(key_, nullptr));
  }
  HKEY key_ = nullptr;
};

// The root key of path: the predefined key on this computer, or the same key
// of the remote computer's registry, connected for as long as this lives.
class ConnectedRoot {
 public:
  // Connected() is false when the remote connection failed.
  explicit ConnectedRoot(const RegistryKeyPath& path);
  bool Connected() const { return root_ != nullptr; }
  HKEY Get() const { return root_; }

 private:
  RegistryKey remote_;
  HKEY root_ = nullptr;
};

}  // namespace quorvex

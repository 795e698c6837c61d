// The root key of a script's root number on this computer or a remote one.
#pragma once

#include <windows.h>

#include <utility>

#include "commands/registry_access.h"
#include "platform/registry_key.h"

namespace quorvex {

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

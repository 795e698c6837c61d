/*
 * Maps a script registry root to its predefined key. For a named computer, it connects to that
 * computer's registry and holds the connection for the object's lifetime.
 */
#include "commands/connected_root_windows.h"

namespace quorvex {
namespace {

HKEY PredefinedKey(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot:
      return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser:
      return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RegistryRoot::Users:
      return HKEY_USERS;
    case RegistryRoot::CurrentConfig:
      // CurrentConfig, and any value not listed above, falls through to HKEY_CURRENT_CONFIG.
      break;
  }
  return HKEY_CURRENT_CONFIG;
}

}  // namespace

ConnectedRoot::ConnectedRoot(const RegistryKeyPath& path) {
  const HKEY predefined = PredefinedKey(path.root);
  if (path.computer.empty()) {
    root_ = predefined;
    return;
  }
  HKEY remote = nullptr;
  if (RegConnectRegistryW(reinterpret_cast<const wchar_t*>(path.computer.c_str()), predefined, &remote) !=
      ERROR_SUCCESS) {
    // root_ stays null, which Connected reports as false.
    return;
  }
  // remote_ holds the connected handle for as long as this object lives; root_ is the plain value
  // Get hands out.
  remote_ = RegistryKey(remote);
  root_ = remote;
}

}  // namespace quorvex

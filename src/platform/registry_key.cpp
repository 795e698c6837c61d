/*
 * Wraps RegOpenKeyExW and RegCreateKeyExW so that a failed call yields an empty RegistryKey, with
 * the system status passed back through the optional error pointer.
 */
#include "platform/registry_key.h"

namespace quorvex {

RegistryKey RegistryKey::Open(HKEY parent, const wchar_t* subKey, REGSAM access, LONG* error) {
  HKEY key = nullptr;
  const LONG status = RegOpenKeyExW(parent, subKey, 0, access, &key);
  if (error != nullptr) *error = status;
  return status == ERROR_SUCCESS ? RegistryKey(key) : RegistryKey();
}

RegistryKey RegistryKey::Create(HKEY parent, const wchar_t* subKey, REGSAM access, LONG* error, bool* created) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  const LONG status =
      RegCreateKeyExW(parent, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, &disposition);
  if (error != nullptr) *error = status;
  // False both when an existing key was opened and when the call failed.
  if (created != nullptr) *created = status == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
  return status == ERROR_SUCCESS ? RegistryKey(key) : RegistryKey();
}

}  // namespace quorvex

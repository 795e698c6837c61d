/*
 * Removes a resume value from each pairing of root key, Run or RunOnce key, and 32- or 64-bit
 * registry view, counting the deletions that succeed.
 */
#include "engine/windows/resume_entries.h"

#include <windows.h>

#include "platform/registry_key.h"
#include "platform/wide_text.h"

namespace quorvex {

int DeleteResumeEntries(TextView valueName) {
  if (valueName.empty()) return 0;  // the empty name is a key's default value
  const Text name(valueName);
  int deleted = 0;
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    for (const wchar_t* path : {kRunOnceKeyPath, kRunKeyPath}) {
      for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        // Eight attempts in all; a key that cannot be opened for KEY_SET_VALUE, or one without the
        // value, adds nothing to the count.
        const RegistryKey key = RegistryKey::Open(root, path, KEY_SET_VALUE | view);
        if (key.IsOpen() && RegDeleteValueW(key.Get(), Wide(name)) == ERROR_SUCCESS) ++deleted;
      }
    }
  }
  return deleted;
}

}  // namespace quorvex

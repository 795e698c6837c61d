// What the Windows executors share: the system's message for an error, the
// retry loop with it, the registry view of a record's bitness mode, the
// engine settings they consult and small file-system questions.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "commands/registry_permissions_windows.h"
#include "native/action_executor.h"
#include "native/executor_retry.h"
#include "platform/text.h"

namespace quorvex {

// The system's text for an error code, without its line end; "Error N"
// when the system has none.
Text SystemErrorText(uint32_t code);

// RunStep with the system's messages.
StepOutcome RunSystemStep(ExecutorHost& host, const SystemStep& step);

// The registry view a record's bitness mode selects: the 32-bit view in
// "Win32" mode, the 64-bit view otherwise.
REGSAM RegistryViewFlag(BitnessMode mode);

// Whether an engine setting variable is "TRUE" in any letter case.
bool SettingIsTrue(TextView name);
// NATIVE_OVERRIDE_PERMISSIONS.
bool OverridingPermissions();

bool PathExists(const Text& path);
bool FolderExists(const Text& path);
bool IsExistingFile(const Text& path);

// One registry value as the registry holds it.
struct StoredValue {
  DWORD type = REG_NONE;
  std::vector<uint8_t> data;
};

bool KeyExists(HKEY root, const Text& key, REGSAM view);
// The value, or nothing when the key or the value is missing.
std::optional<StoredValue> ReadStoredValue(HKEY root, const Text& key, const Text& valueName, REGSAM view);
// Creates the key when missing and writes the value; the system's code.
LONG WriteStoredValue(HKEY root, const Text& key, const Text& valueName, const StoredValue& value, REGSAM view);
// Deletes the value; ERROR_SUCCESS also when the key or the value is gone.
LONG DeleteStoredValue(HKEY root, const Text& key, const Text& valueName, REGSAM view);
// Whether the key holds neither sub-keys nor values (false when it cannot
// be opened).
bool KeyIsEmpty(HKEY root, const Text& key, REGSAM view);

// The key's security taken over for one change when
// NATIVE_OVERRIDE_PERMISSIONS asks for it (and the key exists), and given
// back when the scope ends, on every path.
class KeyOverrideScope {
 public:
  KeyOverrideScope(HKEY root, const Text& key, REGSAM view);
  ~KeyOverrideScope();
  KeyOverrideScope(const KeyOverrideScope&) = delete;
  KeyOverrideScope& operator=(const KeyOverrideScope&) = delete;

 private:
  std::optional<KeyPermissionOverride> override_;
};

}  // namespace quorvex

// The executors that edit settings: "Edit INI File" and "Set Environment",
// and the INI and environment access their undo steps share.
#pragma once

// Before the engine's headers, so that the undo kind DeleteFile keeps its
// name (undo_element.h lifts the system's macro of that name).
#include <windows.h>

#include <optional>
#include <vector>

#include "native/action_executor.h"
#include "native/undo_element.h"
#include "platform/text.h"

namespace quorvex {

// Block: file, section, key, value, operation 0-4 (0 write, 1 write when
// absent, 2 remove the key, 3 put the value first in the key's comma list,
// 4 take the value out of it).
bool ExecuteEditIniFile(ExecutorHost& host, const std::vector<Text>& fields);

// Block: name, value, action (0 set, 1 set when absent, 2 delete), mode
// (0 before the current text, 1 after it, 2 replace), remove at uninstall,
// system variable.
bool ExecuteSetEnvironment(ExecutorHost& host, const std::vector<Text>& fields);

// The key's text; nothing when the file, section or key is missing.
std::optional<Text> ReadIniValue(const Text& file, const Text& section, const Text& key);
// Writes the value, or removes the key when value is nothing; the system's
// code.
uint32_t WriteIniValue(const Text& file, const Text& section, const Text& key, const std::optional<Text>& value);
// "file: [section] key=value", the object and success text of INI steps.
Text IniStepText(const Text& file, const Text& section, const Text& key, const Text& value);

// The environment variables' keys: the system's under HKEY_LOCAL_MACHINE,
// the user's under HKEY_CURRENT_USER.
struct EnvironmentLocation {
  RegistryRoot root;
  Text key;
};
EnvironmentLocation EnvironmentOf(bool system);
// Tells every top-level window that the environment changed, without
// waiting on a window that does not answer.
void BroadcastEnvironmentChange();

}  // namespace quorvex

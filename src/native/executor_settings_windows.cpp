/*
 * Reads, writes and edits INI keys, and sets or deletes environment variables in the registry,
 * each change run as a SystemStep with its own undo. ExecuteEditIniFile first reads the key with
 * ReadIniValue. Its operation then decides three things: the undo, the final value, and whether
 * the key is removed. The write goes through WriteIniValue inside RunSystemStep, and the line is
 * logged only when the step is Done. ExecuteSetEnvironment follows the same order against the
 * variable's registry value, then broadcasts WM_SETTINGCHANGE after a successful change.
 */
#include "native/executor_settings_windows.h"

#include <windows.h>

#include "engine/value_helpers.h"
#include "native/executor_text.h"
#include "native/executor_windows_support.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// The buffer the current text of an INI key is read with.
constexpr DWORD kIniValueCapacity = 266240;
// Default handed to GetPrivateProfileStringW: a read that returns exactly this text means the
// file, section or key is missing, which tells an absent key apart from one that is present but
// empty.
constexpr wchar_t kMissingIniKey[] = L"\x01Quorvex missing key\x01";

// Any root other than LocalMachine maps to HKEY_CURRENT_USER.
HKEY RootKey(RegistryRoot root) { return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

}  // namespace

std::optional<Text> ReadIniValue(const Text& file, const Text& section, const Text& key) {
  std::wstring buffer(kIniValueCapacity, L'\0');
  const DWORD length =
      GetPrivateProfileStringW(Wide(section), Wide(key), kMissingIniKey, buffer.data(), kIniValueCapacity, Wide(file));
  // The returned length excludes the terminator, so resizing drops the unused zeros before the
  // sentinel comparison; a longer value comes back cut to the buffer's capacity.
  buffer.resize(length);
  if (buffer == kMissingIniKey) return std::nullopt;
  return FromWide(buffer);
}

uint32_t WriteIniValue(const Text& file, const Text& section, const Text& key, const std::optional<Text>& value) {
  // Callers read 0 as success, so the last error is cleared first; a failure that leaves it
  // untouched is still reported, as ERROR_WRITE_FAULT.
  SetLastError(ERROR_SUCCESS);
  // A null value string makes the API delete the key instead of writing it.
  if (WritePrivateProfileStringW(Wide(section), Wide(key), value ? Wide(*value) : nullptr, Wide(file))) return 0;
  const DWORD error = GetLastError();
  return error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error;
}

Text IniStepText(const Text& file, const Text& section, const Text& key, const Text& value) {
  return file + u": [" + section + u"] " + key + u"=" + value;
}

bool ExecuteEditIniFile(ExecutorHost& host, const std::vector<Text>& fields) {
  const Text file = FieldAt(fields, 0);
  const Text section = FieldAt(fields, 1);
  const Text key = FieldAt(fields, 2);
  Text value = FieldAt(fields, 3);
  int32_t operation = 0;
  // An unparsable operation stays 0, the plain write.
  ParseInt32(FieldAt(fields, 4), operation);

  const std::optional<Text> current = ReadIniValue(file, section, key);
  // A key that exists but is empty counts as absent for operation 1 and contributes nothing to
  // operation 3's list.
  const bool hasText = current && !current->empty();
  bool removeKey = operation == 2;
  std::optional<UndoAction> undo;
  switch (operation) {
    case 1:
      // Operation 1 with text already there does nothing; otherwise an existing empty key is
      // restored to empty on undo, and a missing one is removed.
      if (hasText) return true;
      undo = current ? UndoAction(RestoreIniEntry{file, section, key, *current})
                     : UndoAction(RemoveIniEntry{file, section, key, Text()});
      break;
    case 2:
      // Removing a key that is not there succeeds without a step.
      if (!current) return true;
      undo = RestoreIniEntry{file, section, key, *current};
      break;
    case 3:
      // The undo carries the added item, not the old text. Example: current "b, c" and value "a"
      // write "a, b, c".
      undo = RemoveIniEntry{file, section, key, value};
      if (hasText) value = value + u", " + *current;
      break;
    case 4: {
      // Example: current "a, b, c" and value "b" give "a, c". Current "b" gives "", so the key
      // itself is removed.
      const std::optional<Text> rest = current ? RemoveListItem(*current, value) : std::nullopt;
      if (!rest) return true;
      undo = RestoreIniEntry{file, section, key, *current};
      value = *rest;
      removeKey = value.empty();
      break;
    }
    default:
      // A value that was there comes back on rollback and uninstall.
      undo = current ? UndoAction(RestoreIniEntry{file, section, key, *current})
                     : UndoAction(RemoveIniEntry{file, section, key, Text()});
      break;
  }

  const Text text = file + u": [" + section + u"]" + u" " + key + u"=" + value;
  if (!host.NativeProgress(text, 10240)) return false;
  // Captures by reference, so the write uses the final value and removeKey computed above.
  SystemStep edit{[&] {
                    const uint32_t error =
                        WriteIniValue(file, section, key, removeKey ? std::nullopt : std::optional<Text>(value));
                    return error == 0 ? StepAttempt::Success() : StepAttempt::Failure(error);
                  },
                  text, nullptr, undo};
  const StepOutcome outcome = RunSystemStep(host, edit);
  // Aborted ends the executor with false; any other outcome that is not Done returns true without
  // logging.
  if (outcome == StepOutcome::Aborted) return false;
  if (outcome == StepOutcome::Done) host.WriteLogLine(u"        < " + IniStepText(file, section, key, value) + u" >");
  return true;
}

EnvironmentLocation EnvironmentOf(bool system) {
  // System variables live under HKEY_LOCAL_MACHINE's Session Manager key; everyone else's under
  // the user's Environment key.
  if (system) return {RegistryRoot::LocalMachine, u"System\\CurrentControlSet\\Control\\Session Manager\\Environment"};
  return {RegistryRoot::CurrentUser, u"Environment"};
}

void BroadcastEnvironmentChange() {
  DWORD_PTR result = 0;
  // The lParam names the changed section; SMTO_ABORTIFHUNG and the 5000 ms limit keep a hung
  // window from blocking, and the result is ignored.
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                      SMTO_ABORTIFHUNG, 5000, &result);
}

bool ExecuteSetEnvironment(ExecutorHost& host, const std::vector<Text>& fields) {
  const Text name = FieldAt(fields, 0);
  const Text value = FieldAt(fields, 1);
  int32_t action = 0;
  int32_t mode = 0;
  ParseInt32(FieldAt(fields, 2), action);
  ParseInt32(FieldAt(fields, 3), mode);
  const bool removeAtUninstall = IsTrue(FieldAt(fields, 4));
  const EnvironmentLocation location = EnvironmentOf(IsTrue(FieldAt(fields, 5)));
  const HKEY root = RootKey(location.root);
  // The registry view follows the host's bitness, so reads and writes hit the same view.
  const REGSAM view = RegistryViewFlag(host.Bitness());

  const std::optional<StoredValue> existing = ReadStoredValue(root, location.key, name, view);
  // Action 1 leaves any existing value untouched, even an empty one.
  if (action == 1 && existing) return true;
  // An existing REG_EXPAND_SZ keeps its type; anything else is written as REG_SZ.
  const bool expandable = existing && existing->type == REG_EXPAND_SZ;
  const Text currentText = existing ? StringOfValueBytes(existing->data) : Text();
  // Example: current "X;" and value "Y;" give "Y;X;" in mode 0 and "X;Y;" in mode 1. Mode 2, or no
  // existing value, writes the value alone.
  const Text newText = existing && mode != 2 ? CombinedEnvironmentText(currentText, value, mode) : value;
  const auto type = expandable ? EnvironmentValueType::Expandable : EnvironmentValueType::String;

  std::optional<UndoAction> undo;
  if (removeAtUninstall) {
    if (existing && (mode == 2 || action == 2)) {
      // What was there before comes back, not nothing.
      undo = RestoreEnvironment{location.root, location.key, name, currentText,
                                existing->type == REG_EXPAND_SZ ? EnvironmentValueType::Expandable
                                                                : EnvironmentValueType::String};
    } else if (action != 2) {
      // Without a prior value to restore, uninstall removes what was added: the value, with
      // whether it replaced the text.
      undo = DeleteEnvironment{location.root, location.key, name, value, type, mode == 2};
    }
  }

  const Text text = name + u"=" + newText;
  if (!host.NativeProgress(text, 1024)) return false;
  SystemStep change{[&] {
                      const LONG error =
                          action == 2 ? DeleteStoredValue(root, location.key, name, view)
                                      : WriteStoredValue(root, location.key, name,
                                                         StoredValue{expandable ? DWORD{REG_EXPAND_SZ} : DWORD{REG_SZ},
                                                                     StringValueBytes(newText)},
                                                         view);
                      return error == ERROR_SUCCESS ? StepAttempt::Success() : StepAttempt::Failure(error);
                    },
                    text, nullptr, undo};
  const StepOutcome outcome = RunSystemStep(host, change);
  if (outcome == StepOutcome::Aborted) return false;
  if (outcome == StepOutcome::Done) {
    host.WriteLogLine(u"        < " + text + u" >");
    // Only a change that was Done is announced to running programs.
    BroadcastEnvironmentChange();
  }
  return true;
}

}  // namespace quorvex

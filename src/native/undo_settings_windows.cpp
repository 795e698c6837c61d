// Undoing "Edit INI File" and "Set Environment".
#include <windows.h>

#include "native/executor_settings_windows.h"
#include "native/executor_text.h"
#include "native/executor_windows_support.h"
#include "native/undo_steps_windows.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

HKEY RootKey(RegistryRoot root) { return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

DWORD RegistryType(EnvironmentValueType type) {
  return type == EnvironmentValueType::Expandable ? REG_EXPAND_SZ : REG_SZ;
}

// Writes text (or deletes the variable when nothing) and reports the step.
UndoStepResult ChangeVariable(ExecutorHost& host, RegistryRoot rootId, const Text& key, const Text& name,
                              const std::optional<Text>& text, EnvironmentValueType type) {
  // The registry view follows the host's bitness, so the value is written in the same view it was
  // read from.
  const HKEY root = RootKey(rootId);
  const REGSAM view = RegistryViewFlag(host.Bitness());
  // For a delete, shown reads "name=" with nothing after the sign.
  const Text shown = name + u"=" + text.value_or(Text());
  const StepOutcome outcome = RunSystemStep(
      host, SystemStep{[&] {
                         // With text, the value is written with the chosen string type. Without
                         // text, the value is deleted.
                         const LONG error =
                             text ? WriteStoredValue(root, key, name, StoredValue{RegistryType(type), StringValueBytes(*text)},
                                                     view)
                                  : DeleteStoredValue(root, key, name, view);
                         return error == ERROR_SUCCESS ? StepAttempt::Success() : StepAttempt::Failure(error);
                       },
                       shown});
  // The result line and the environment broadcast come only after a successful write. A failed or
  // aborted step changes nothing, so nothing is announced.
  if (outcome == StepOutcome::Done) {
    host.WriteLogLine(u"        < " + shown + u" >");
    BroadcastEnvironmentChange();
  }
  // shown doubles as the progress text, so the replay reports the variable's new text.
  return {AsUndoOutcome(outcome), shown};
}

UndoStepResult ChangeIniKey(ExecutorHost& host, const Text& file, const Text& section, const Text& key,
                            const std::optional<Text>& value) {
  const Text shown = IniStepText(file, section, key, value.value_or(Text()));
  const StepOutcome outcome =
      RunSystemStep(host, SystemStep{[&] {
                                       const uint32_t error = WriteIniValue(file, section, key, value);
                                       return error == 0 ? StepAttempt::Success() : StepAttempt::Failure(error);
                                     },
                                     shown});
  if (outcome == StepOutcome::Done) host.WriteLogLine(u"        < " + shown + u" >");
  // The progress text is built here as "file: [section] key=value", apart from the log text from
  // IniStepText.
  return {AsUndoOutcome(outcome), file + u": [" + section + u"]" + u" " + key + u"=" + value.value_or(Text())};
}

// After its last key went, an INI section goes too, and a file left with
// nothing but blanks is deleted: a file the installation created leaves no
// empty trace behind, and a file with anything in it stays.
void TidyIniFile(const Text& file, const Text& section) {
  const std::wstring wideFile = WideCopy(file);
  const std::wstring wideSection = WideCopy(section);
  wchar_t keys[4] = {};
  // A 4-character buffer is enough to tell whether any key is left. A return of 0 means the
  // section is empty or missing, and a null key then removes the section.
  if (GetPrivateProfileSectionW(wideSection.c_str(), keys, 4, wideFile.c_str()) == 0) {
    WritePrivateProfileStringW(wideSection.c_str(), nullptr, nullptr, wideFile.c_str());
  }
  // All-null arguments make the profile cache write to disk, so the size read below sees the file
  // as changed.
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, wideFile.c_str());  // onto the disk now
  const HANDLE handle =
      CreateFileW(wideFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  char content[64] = {};
  DWORD read = 0;
  // Only a file under 64 bytes is read, and only a successful read counts. A larger file, or a
  // failed read, always stays.
  const bool small = GetFileSize(handle, nullptr) < sizeof content && ReadFile(handle, content, sizeof content, &read, nullptr);
  CloseHandle(handle);
  if (!small) return;
  // One character other than space, tab, CR or LF keeps the file. For example, "\r\n\r\n" is
  // deleted, while "[a]\r\n" stays.
  for (DWORD n = 0; n < read; ++n) {
    if (content[n] != ' ' && content[n] != '\t' && content[n] != '\r' && content[n] != '\n') return;
  }
  DeleteFileW(wideFile.c_str());
}

UndoStepResult RemoveIniKey(ExecutorHost& host, const Text& file, const Text& section, const Text& key) {
  const UndoStepResult removed = ChangeIniKey(host, file, section, key, std::nullopt);
  // Tidying follows only a successful removal, so a failed step leaves the section and the file
  // untouched.
  if (removed.outcome == UndoOutcome::Done) TidyIniFile(file, section);
  return removed;
}

}  // namespace

UndoStepResult UndoDeleteEnvironment(ExecutorHost& host, const DeleteEnvironment& element) {
  const std::optional<StoredValue> existing =
      ReadStoredValue(RootKey(element.root), element.key, element.name, RegistryViewFlag(host.Bitness()));
  // A variable that no longer exists has nothing to undo and counts as done.
  if (!existing) return {UndoOutcome::Done, element.name + u"="};
  // A replacing element owned the whole variable, so the variable is deleted.
  if (element.replace) return ChangeVariable(host, element.root, element.key, element.name, std::nullopt, element.type);
  // Only the element's value is taken out of the stored text. With no result, the text is reported
  // as it stands and left unchanged.
  const std::optional<Text> rest = EnvironmentWithout(StringOfValueBytes(existing->data), element.value);
  if (!rest) return {UndoOutcome::Done, element.name + u"=" + StringOfValueBytes(existing->data)};
  // The rewritten value keeps the stored type, not the element's type.
  const auto type = existing->type == REG_EXPAND_SZ ? EnvironmentValueType::Expandable : EnvironmentValueType::String;
  return ChangeVariable(host, element.root, element.key, element.name,
                        rest->empty() ? std::nullopt : std::optional<Text>(*rest), type);
}

UndoStepResult UndoRestoreEnvironment(ExecutorHost& host, const RestoreEnvironment& element) {
  return ChangeVariable(host, element.root, element.key, element.name, element.oldText, element.type);
}

UndoStepResult UndoRemoveIniEntry(ExecutorHost& host, const RemoveIniEntry& element) {
  const std::optional<Text> current = ReadIniValue(element.file, element.section, element.key);
  // A key that is already gone counts as done.
  if (!current) return {UndoOutcome::Done, IniStepText(element.file, element.section, element.key, Text())};
  // An empty item means the run wrote the whole key, so the whole key goes, with tidying.
  if (element.item.empty()) return RemoveIniKey(host, element.file, element.section, element.key);
  const std::optional<Text> rest = RemoveListItem(*current, element.item);
  // When the list gives no remainder, the current value is reported and left as it is.
  if (!rest) return {UndoOutcome::Done, IniStepText(element.file, element.section, element.key, *current)};
  // Removing the last item removes the key itself, so the section and the file may be tidied too.
  if (rest->empty()) return RemoveIniKey(host, element.file, element.section, element.key);
  return ChangeIniKey(host, element.file, element.section, element.key, *rest);
}

UndoStepResult UndoRestoreIniEntry(ExecutorHost& host, const RestoreIniEntry& element) {
  return ChangeIniKey(host, element.file, element.section, element.key, element.oldValue);
}

}  // namespace quorvex

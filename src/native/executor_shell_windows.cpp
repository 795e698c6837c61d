// The shell executors: "Create Shortcut" (a shell link saved through
// IShellLinkW and IPersistFile), "Advertised Shortcut" (nothing to do in
// the native engine) and "Create File Type" (the type's keys under
// HKEY_CLASSES_ROOT through WriteRegistryStep).
#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include "engine/comma_text.h"
#include "native/executor_folders_windows.h"
#include "native/executor_registry_windows.h"
#include "native/executor_shell_windows.h"
#include "native/executor_text.h"
#include "native/executor_windows_support.h"
#include "native/file_copy_windows.h"
#include "platform/com_scope.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// Paired with ComFailureText's message whenever COM creation, QueryInterface or Save fails.
constexpr uint32_t kShortcutFailureCode = 0xFFFFFFFF;  // the error code -1

// Anything else, "0" and "" included, shows the window normally.
int ShowCommandOf(TextView field) {
  if (field == u"1") return SW_SHOWMAXIMIZED;
  if (field == u"2") return SW_SHOWMINNOACTIVE;
  return SW_SHOWNORMAL;
}

// FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text, hence LocalFree. Trailing CR,
// LF and blanks are trimmed, and a code with no message falls back to a fixed text.
Text ComFailureText(HRESULT result) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  Text text = length > 0 && buffer != nullptr ? FromWide(buffer, length) : Text();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) text.pop_back();
  return text.empty() ? Text(u"Unable to create shortcut") : text;
}

struct LinkFields {
  Text target;
  Text arguments;
  Text description;
  Text workingFolder;
  Text iconFile;
  int iconIndex = 0;
  int showCommand = SW_SHOWNORMAL;
};

StepAttempt SaveShellLink(const LinkFields& fields, const Text& path) {
  // Declared first, so the ComReference objects below are destroyed before it when the function
  // returns.
  const ComScope com;
  ComReference<IShellLinkW> link;
  HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.Slot());
  if (FAILED(result)) return StepAttempt::Failure(kShortcutFailureCode, ComFailureText(result));
  // The setters' results are ignored; only creation, QueryInterface and Save can fail the step.
  link->SetPath(Wide(fields.target));
  if (!fields.workingFolder.empty()) link->SetWorkingDirectory(Wide(fields.workingFolder));
  link->SetArguments(Wide(fields.arguments));
  link->SetDescription(Wide(fields.description));
  link->SetShowCmd(fields.showCommand);
  if (!fields.iconFile.empty()) link->SetIconLocation(Wide(fields.iconFile), fields.iconIndex);
  ComReference<IPersistFile> file;
  result = link->QueryInterface(IID_IPersistFile, file.Slot());
  // TRUE makes the saved path the link's current file.
  if (SUCCEEDED(result)) result = file->Save(Wide(path), TRUE);
  if (FAILED(result)) return StepAttempt::Failure(kShortcutFailureCode, ComFailureText(result));
  return StepAttempt::Success();
}

}  // namespace

bool ExecuteCreateShortcut(ExecutorHost& host, const std::vector<Text>& fields) {
  const Text folder = FieldAt(fields, 2);
  // The folder must exist before the link can be saved; false from EnsureFolder ends the action.
  if (!EnsureFolder(host, folder)) return false;
  const Text path = WithTrailingBackslash(folder) + FieldAt(fields, 0) + u".lnk";
  if (!host.NativeProgress(path, 10240)) return false;

  LinkFields link;
  link.description = FieldAt(fields, 1);
  link.target = FieldAt(fields, 3);
  link.arguments = FieldAt(fields, 4);
  if (!FieldAt(fields, 5).empty()) link.workingFolder = WithTrailingBackslash(FieldAt(fields, 5));
  link.iconFile = FieldAt(fields, 6);
  int32_t iconIndex = 0;
  // An unparsable icon index keeps 0.
  if (ParseInt32(FieldAt(fields, 7), iconIndex)) link.iconIndex = iconIndex;
  link.showCommand = ShowCommandOf(FieldAt(fields, 8));

  // A shortcut of that name that was there is kept aside and comes back on rollback.
  PreparedTarget prepared;
  bool aborted = false;
  // Returning !aborted makes an abort false and any other refusal a skipped action that returns
  // true.
  if (!PrepareTarget(host, path, true, prepared, aborted)) return !aborted;
  // The link is written to prepared.copyName, not to path; FinishTarget later learns whether that
  // save succeeded.
  SystemStep save{[&] { return SaveShellLink(link, prepared.copyName); }, path};
  // The undo deletes the shortcut only when none existed; an existing one is dealt with by the
  // preparation.
  if (!prepared.existed) save.undo = DeleteFile{path};
  const StepOutcome outcome = RunSystemStep(host, save);
  const bool saved = outcome == StepOutcome::Done;
  // On a failure that was not an abort, the restore entry PrepareTarget logged is withdrawn.
  if (!saved && prepared.restoreLogged && outcome != StepOutcome::Aborted) host.UnlogLast();
  // Runs for every outcome, abort included, before the executor returns.
  FinishTarget(path, prepared, saved);
  if (outcome == StepOutcome::Aborted) return false;
  if (saved) host.WriteLogLine(u"        < " + path + u" >");
  return true;
}

bool ExecuteAdvertisedShortcut(ExecutorHost&, const std::vector<Text>&) { return true; }

bool ExecuteCreateFileType(ExecutorHost& host, const std::vector<Text>& fields) {
  const Text typeName = FieldAt(fields, 0);
  const Text program = FieldAt(fields, 1);
  const Text description = FieldAt(fields, 2);
  const Text iconFile = FieldAt(fields, 3);
  const Text iconIndex = FieldAt(fields, 4);
  const Text text = typeName + u": " + description + u"/" + program;
  if (!host.NativeProgress(text, 5120)) return false;

  // Each write goes to the key's default value (empty value name) as STRING, with the same root
  // field; false stops the whole action.
  auto write = [&](const Text& key, const Text& data) {
    return WriteRegistryStep(host, u"0", key, false, u"", data, u"STRING");
  };
  if (!write(typeName, description)) return false;
  // Example: icon file "app.exe" and index "2" give "app.exe,2"; without an index the file stands
  // alone.
  if (!iconFile.empty() && !write(typeName + u"\\DefaultIcon", iconIndex.empty() ? iconFile : iconFile + u"," + iconIndex)) {
    return false;
  }
  // Each extension key's default value names the type, which ties the extension to the type's key.
  for (const Text& extension : DecodeCommaText(FieldAt(fields, 5))) {
    if (!extension.empty() && !write(extension, typeName)) return false;
  }
  for (const Text& verbText : DecodeCommaText(FieldAt(fields, 6))) {
    // Each verb is itself comma text. Example: name "open" and arguments "%1" give
    // Shell\open\Command = "\"program\" %1".
    const std::vector<Text> verb = DecodeCommaText(verbText);
    const Text name = FieldAt(verb, 0);
    if (name.empty()) continue;
    const Text verbKey = typeName + u"\\Shell\\" + name;
    if (!write(verbKey + u"\\Command", u"\"" + program + u"\" " + FieldAt(verb, 1))) return false;
    // The ddeexec keys are written only when the verb has a DDE command.
    if (FieldAt(verb, 2).empty()) continue;
    if (!write(verbKey + u"\\ddeexec", FieldAt(verb, 2)) ||
        !write(verbKey + u"\\ddeexec\\application", FieldAt(verb, 3)) ||
        !write(verbKey + u"\\ddeexec\\topic", FieldAt(verb, 4))) {
      return false;
    }
  }
  // Logged once, after every key was written; any earlier failure has already returned false.
  host.WriteLogLine(u"        < " + text + u" >");
  return true;
}

}  // namespace quorvex

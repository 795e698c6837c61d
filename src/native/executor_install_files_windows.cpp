// "Install Files": the common copy of the command's payload group with the
// per-file options: only if absent, shared-file counting, self-registration
// and attributes.
#include <windows.h>

#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "native/executor_files_windows.h"
#include "native/executor_registry_windows.h"
#include "native/executor_text.h"
#include "native/executor_windows_support.h"
#include "native/file_copy_windows.h"
#include "native/payload_files.h"
#include "native/self_registration_windows.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

constexpr TextView kSharedDllsKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";

struct InstallOptions {
  Text targetFolder;
  DWORD attributes = 0;  // read-only, hidden, system as flagged
  bool stopIfNotInstalled = false;
  bool selfRegister = false;
  bool shared = false;
  bool permanent = false;
  bool onlyIfAbsent = false;
};

InstallOptions OptionsOf(const std::vector<Text>& fields) {
  InstallOptions options;
  options.targetFolder = FieldAt(fields, 1);
  if (IsTrue(FieldAt(fields, 2))) options.attributes |= FILE_ATTRIBUTE_READONLY;
  if (IsTrue(FieldAt(fields, 3))) options.attributes |= FILE_ATTRIBUTE_HIDDEN;
  if (IsTrue(FieldAt(fields, 4))) options.attributes |= FILE_ATTRIBUTE_SYSTEM;
  options.stopIfNotInstalled = IsTrue(FieldAt(fields, 5));
  options.selfRegister = IsTrue(FieldAt(fields, 6));
  options.shared = IsTrue(FieldAt(fields, 7));
  options.permanent = IsTrue(FieldAt(fields, 8));
  options.onlyIfAbsent = IsTrue(FieldAt(fields, 9));
  return options;
}

// Raises the shared-file counter of target: current + 1, or 2 when there
// was none but the file was there before, or 1.
StepOutcome CountSharedFile(ExecutorHost& host, const Text& target, bool previouslyPresent, bool logUndo,
                            bool selfRegistering) {
  const REGSAM view = RegistryViewFlag(host.Bitness());
  const Text key(kSharedDllsKey);
  const Text object = u"HKEY_LOCAL_MACHINE\\" + key + u"\\" + target;
  SystemStep count{[&] {
                     uint32_t counter = previouslyPresent ? 2 : 1;
                     if (auto current = ReadStoredValue(HKEY_LOCAL_MACHINE, key, target, view);
                         current && current->data.size() >= 4) {
                       counter = (current->data[0] | (current->data[1] << 8) | (current->data[2] << 16) |
                                  (uint32_t{current->data[3]} << 24)) +
                                 1;
                     }
                     const StoredValue value{REG_DWORD,
                                             {static_cast<uint8_t>(counter), static_cast<uint8_t>(counter >> 8),
                                              static_cast<uint8_t>(counter >> 16), static_cast<uint8_t>(counter >> 24)}};
                     const LONG error = WriteStoredValue(HKEY_LOCAL_MACHINE, key, target, value, view);
                     return error == ERROR_SUCCESS ? StepAttempt::Success() : StepAttempt::Failure(error);
                   },
                   object};
  if (logUndo) count.undo = UnshareFile{target, selfRegistering};
  const StepOutcome outcome = RunSystemStep(host, count);
  if (outcome == StepOutcome::Done) {
    host.WriteLogLine(u"          < share " + target + u" >");
    if (!host.NativeProgress(object, 0)) return StepOutcome::Aborted;
  }
  return outcome;
}

}  // namespace

bool ExecuteInstallFiles(ExecutorHost& host, const std::vector<Text>& fields) {
  host.SetByteProgress(true);
  const InstallOptions options = OptionsOf(fields);
  const PayloadFileTable& table =
      host.Engine().services.Require<PayloadFileTable>(u"payload file table for \"Install Files\"");
  const Text sourceFolder = WithTrailingBackslash(host.SourceFolder());

  for (const PayloadFile& file : PayloadGroup(table.Entries(), FieldAt(fields, 0))) {
    const Text fileName = PayloadFileName(file.relativePath);
    const Text target = WithTrailingBackslash(options.targetFolder) + fileName;
    const bool present = PathExists(target);
    if (options.onlyIfAbsent && present) continue;

    CommonCopyOptions copyOptions;
    copyOptions.logUndo = !options.permanent && !options.shared;
    const CommonCopyResult copy = CommonCopy(host, sourceFolder + file.relativePath, options.targetFolder, fileName,
                                             copyOptions);
    if (copy.aborted) return false;
    if (!copy.installed) {
      if (options.stopIfNotInstalled) return false;
      continue;
    }

    if (options.selfRegister) {
      if (!host.NativeProgress(u"regsvr32 " + target, 0)) return false;
      const StepOutcome registered = RegisterFile(host, target, copy.movedAside, !options.permanent && !options.shared);
      if (registered == StepOutcome::Aborted) return false;
      if (registered == StepOutcome::Done) host.WriteLogLine(u"          < regsvr32 " + target + u" >");
    }
    if (options.shared) {
      const bool previouslyPresent = present;
      if (CountSharedFile(host, target, previouslyPresent, !options.permanent, options.selfRegister) ==
          StepOutcome::Aborted) {
        return false;
      }
    }
    if (options.attributes != 0) {
      const Text copyName = copy.copyName;
      const StepOutcome outcome = RunSystemStep(
          host, SystemStep{[&] {
                             return SetFileAttributesW(Wide(copyName), options.attributes)
                                        ? StepAttempt::Success()
                                        : StepAttempt::Failure(GetLastError());
                           },
                           copyName});
      if (outcome == StepOutcome::Aborted) return false;
      if (outcome == StepOutcome::Done) host.WriteLogLine(u"          < attributes " + target + u" >");
    }
  }
  return true;
}

}  // namespace quorvex

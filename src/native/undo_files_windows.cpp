// Undoing what the file executors did: folders they created, files they
// copied, registered or shared, and files they replaced.
#include <windows.h>

#include "commands/file_permissions_windows.h"
#include "native/executor_text.h"
#include "native/executor_windows_support.h"
#include "native/executors.h"
#include "native/file_copy_windows.h"
#include "native/self_registration_windows.h"
#include "native/undo_steps_windows.h"
#include "platform/find_handle.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// Whether the folder holds nothing but "." and ".."; false when it cannot
// be listed.
bool FolderIsEmpty(const Text& folder) {
  WIN32_FIND_DATAW found{};
  // The "\*" pattern lists every entry, including "." and "..".
  const FindHandle search(FindFirstFileW(Wide(folder + u"\\*"), &found));
  // A folder that cannot be listed reports false, so the caller treats it as non-empty and stops.
  if (!search.valid()) return false;
  // A do-while loop is used because FindFirstFileW has already filled in the first entry.
  do {
    const Text name = FromWide(found.cFileName);
    if (name != u"." && name != u"..") return false;
  } while (FindNextFileW(search.get(), &found));
  return true;
}

// A subkey of HKEY_LOCAL_MACHINE with no trailing backslash, used for registry calls. The display
// text is assembled separately where the counter is updated.
constexpr TextView kSharedDllsKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";

// Deletes file as an undo step (a file that is gone needs nothing and
// leaves no line), with its security taken over when the engine is told to.
UndoOutcome RemoveFile(ExecutorHost& host, const Text& file) {
  // This check comes before any permission change or retry prompt.
  if (!PathExists(file)) return UndoOutcome::Done;
  if (OverridingPermissions()) OverridePermissions(file);
  // Besides the deletion attempt, the step is given a check of whether the file is gone.
  const StepOutcome outcome = RunSystemStep(host, SystemStep{[&] {
                                                               const uint32_t error = DeleteFileNowOrAtRestart(host, file);
                                                               return error == 0 ? StepAttempt::Success()
                                                                                 : StepAttempt::Failure(error);
                                                             },
                                                             file, [&] { return !PathExists(file); }});
  // A line is written only after a successful deletion, so a file that was already missing leaves
  // no trace in the log.
  if (outcome == StepOutcome::Done) host.WriteLogLine(u"          < " + file + u" >");
  return AsUndoOutcome(outcome);
}

// Reads the four data bytes as a little-endian DWORD. For example, bytes 02 01 00 00 give 258. A
// value of another type, or shorter than four bytes, counts as 10000.
uint32_t CounterOf(const StoredValue& value) {
  if (value.type != REG_DWORD || value.data.size() < 4) return 10000;
  return value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) | (uint32_t{value.data[3]} << 24);
}

}  // namespace

UndoStepResult UndoDeleteFile(ExecutorHost& host, const DeleteFile& element) {
  return {RemoveFile(host, element.path), Text()};
}

UndoStepResult UndoRestoreFile(ExecutorHost& host, const RestoreFile& element, bool runCompleted) {
  // An empty keptCopy name counts as a kept copy that does not exist.
  const bool keptExists = !element.keptCopy.empty() && PathExists(element.keptCopy);
  if (runCompleted) {
    // Uninstall: the installed file goes, and a kept copy a crash left behind.
    UndoOutcome outcome = RemoveFile(host, element.target);
    // After an Abort, the kept copy is left in place. Otherwise a failure on either deletion makes
    // the element Failed.
    if (outcome != UndoOutcome::Abort && keptExists) outcome = Worse(outcome, RemoveFile(host, element.keptCopy));
    return {outcome, Text()};
  }
  // Rollback: without its kept copy the old file was never moved; the file
  // at the target is the one that was there. A target that was in use
  // keeps it: its replacement waiting for the next restart is withdrawn.
  if (element.keptCopy.empty()) {
    const StepOutcome outcome = RunSystemStep(
        host, SystemStep{[&] {
                           // The cancellation is wrapped in a system step so a failure follows the
                           // error policy like any other.
                           const uint32_t error = CancelReplacementAtReboot(element.target);
                           return error == 0 ? StepAttempt::Success() : StepAttempt::Failure(error);
                         },
                         element.target});
    return {AsUndoOutcome(outcome), Text()};
  }
  // A kept copy that was named but does not exist means the old file was never moved aside, so
  // there is nothing to undo.
  if (!keptExists) return {UndoOutcome::Done, Text()};
  const StepOutcome outcome = RunSystemStep(
      host, SystemStep{[&] {
                         // The target is removed first. If that fails, the step fails before the
                         // kept copy is touched, so the kept copy survives for a later retry.
                         if (const uint32_t error = DeleteFileNowOrAtRestart(host, element.target); error != 0) {
                           return StepAttempt::Failure(error);
                         }
                         // MOVEFILE_REPLACE_EXISTING lets the move succeed even if something still
                         // occupies the target.
                         return MoveFileExW(Wide(element.keptCopy), Wide(element.target), MOVEFILE_REPLACE_EXISTING)
                                    ? StepAttempt::Success()
                                    : StepAttempt::Failure(GetLastError());
                       },
                       element.target});
  if (outcome == StepOutcome::Done) host.WriteLogLine(u"          < " + element.target + u" >");
  return {AsUndoOutcome(outcome), Text()};
}

UndoStepResult UndoUnregisterFile(ExecutorHost& host, const UnregisterFile& element) {
  return {AsUndoOutcome(UnregisterFileOnMachine(host, element.path)), Text()};
}

UndoStepResult UndoUnshareFile(ExecutorHost& host, const UnshareFile& element) {
  const Text key(kSharedDllsKey);
  const REGSAM view = RegistryViewFlag(host.Bitness());
  // The counter is read in the registry view matching the element's bitness.
  const std::optional<StoredValue> counter = ReadStoredValue(HKEY_LOCAL_MACHINE, key, element.path, view);
  // A missing counter value means nothing is shared any more, so the file is left alone.
  if (!counter) return {UndoOutcome::Done, Text()};
  const uint32_t current = CounterOf(*counter);
  // A counter of 0 stays at 0 instead of wrapping around. For example, 1 becomes 0 and the value
  // is deleted, while an unreadable counter of 10000 becomes 9999 and the file stays.
  const uint32_t remaining = current > 0 ? current - 1 : 0;
  const Text object = u"HKEY_LOCAL_MACHINE\\" + key + u"\\" + element.path;
  const StepOutcome counted = RunSystemStep(
      host, SystemStep{[&] {
                         // The new count is written back as four little-endian bytes, the same
                         // layout CounterOf reads.
                         const StoredValue value{REG_DWORD,
                                                 {static_cast<uint8_t>(remaining), static_cast<uint8_t>(remaining >> 8),
                                                  static_cast<uint8_t>(remaining >> 16),
                                                  static_cast<uint8_t>(remaining >> 24)}};
                         const LONG error = remaining > 0
                                                ? WriteStoredValue(HKEY_LOCAL_MACHINE, key, element.path, value, view)
                                                : DeleteStoredValue(HKEY_LOCAL_MACHINE, key, element.path, view);
                         return error == ERROR_SUCCESS ? StepAttempt::Success() : StepAttempt::Failure(error);
                       },
                       object});
  UndoOutcome outcome = AsUndoOutcome(counted);
  // The file is unregistered and deleted only when the counter step succeeded and reached 0.
  if (counted == StepOutcome::Done && remaining == 0) {
    if (element.selfRegistering) {
      host.NativeProgress(u"unregsvr32 " + element.path, 0);
      outcome = Worse(outcome, AsUndoOutcome(UnregisterFileOnMachine(host, element.path)));
    }
    // An abort during unregistering skips the deletion.
    if (outcome != UndoOutcome::Abort) outcome = Worse(outcome, RemoveFile(host, element.path));
  }
  // This line is written on Done, whether the counter was only lowered or the file was also
  // removed.
  if (outcome == UndoOutcome::Done) host.WriteLogLine(u"        < " + element.path + u" >");
  return {outcome, Text()};
}

// Applies only to a RestoreFile element whose kept copy exists. Attributes are cleared first so
// that, for example, a read-only copy can be deleted. If deletion still fails, the path is passed
// to ReplaceAtReboot with an empty replacement. No outcome is reported.
void DiscardKeptCopy(const UndoElement& element) {
  const RestoreFile* file = std::get_if<RestoreFile>(&element.action);
  if (file == nullptr || file->keptCopy.empty() || !PathExists(file->keptCopy)) return;
  SetFileAttributesW(Wide(file->keptCopy), FILE_ATTRIBUTE_NORMAL);
  if (!DeleteFileW(Wide(file->keptCopy))) ReplaceAtReboot(file->keptCopy, Text());
}

UndoStepResult UndoDeleteFolder(ExecutorHost& host, const DeleteFolder& element) {
  UndoOutcome result = UndoOutcome::Done;
  for (const Text& listed : element.folders) {
    // Checks and removal use the path without its trailing backslash, while the log and prompts
    // use the listed text.
    const Text folder = WithoutEndingBackslash(listed);
    if (!PathExists(folder)) continue;
    // Folders are ordered deepest first, so a non-empty folder means every folder above it is
    // non-empty too, and the loop ends.
    if (!FolderIsEmpty(folder)) break;
    const StepOutcome outcome = RunSystemStep(
        host, SystemStep{[&] {
                           return RemoveDirectoryW(Wide(folder)) ? StepAttempt::Success()
                                                                 : StepAttempt::Failure(GetLastError());
                         },
                         listed, [&] { return !PathExists(folder); }});
    if (outcome == StepOutcome::Done) host.WriteLogLine(u"          < " + listed + u" >");
    result = Worse(result, AsUndoOutcome(outcome));
    // A failed or aborted removal also ends the loop, because the parent folders would still hold
    // this folder.
    if (outcome != StepOutcome::Done) break;
  }
  return {result, Text()};
}

}  // namespace quorvex

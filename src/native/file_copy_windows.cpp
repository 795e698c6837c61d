/*
 * Moves existing targets aside, copies payload files and schedules file operations for the next
 * restart, all through Win32 calls. CommonCopy drives the sequence: progress, then the overwrite
 * decision, then PrepareTarget, which moves the old file to target.N or reserves a temporary name
 * replaced at restart when it cannot move. EnsureFolder follows, then RunSystemStep around
 * AttemptPayloadCopy, and FinishTarget last puts back or drops the kept copy and restores saved
 * permissions. PrepareTarget and FinishTarget bracket the copy and share one PreparedTarget.
 * CopyToAbsentTarget skips preparation and never replaces a file.
 */
#include "native/file_copy_windows.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "native/executor_folders_windows.h"
#include "native/executor_text.h"
#include "native/executor_windows_support.h"
#include "platform/file_handle.h"
#include "platform/registry_key.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// Whether another program holds the file open (it cannot be opened without
// sharing).
bool HeldOpen(const Text& path) {
  // Opening with share mode 0 fails with a sharing violation whenever another handle is open on
  // the file. Any other failure, such as a missing or denied file, reports the file as not held.
  const HANDLE file = CreateFileW(Wide(path), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(file);
  return false;
}

Text FreeKeptName(const Text& target) {
  // Tries target.0, target.1 and so on, returning the first name no file or folder uses. For
  // "C:\App\a.dll" that is "C:\App\a.dll.0" when it is free. The name is not reserved, so callers
  // move into it at once.
  for (int64_t n = 0;; ++n) {
    Text candidate = target + u"." + IntToText(n);
    if (!PathExists(candidate)) return candidate;
  }
}

Text VolumeOf(const Text& path) {
  wchar_t volume[MAX_PATH + 1] = {};
  if (!GetVolumePathNameW(Wide(path), volume, MAX_PATH + 1)) return Text();
  // Lower-cased so volume roots compare regardless of letter case. It is empty when the volume
  // cannot be found, and callers treat empty as no match.
  return LowerText(FromWide(volume));
}

Text FolderOf(const Text& path) {
  const size_t slash = path.rfind(u'\\');
  // Keeps the trailing backslash: "C:\App\a.dll" gives "C:\App\". A path without a backslash gives
  // empty text.
  return slash == Text::npos ? Text() : path.substr(0, slash + 1);
}

// A free temporary name that can replace target at the next restart: in the
// engine cache of the current revision when that is on the target's volume
// (a replacement at restart cannot cross volumes), else beside the target.
Text ReplacementName(ExecutorHost& host, const Text& target) {
  Text folder = host.RevisionCacheFolder();
  // An empty cache folder or an unknown volume falls back to the target's own folder, which
  // necessarily shares the target's volume.
  if (folder.empty() || VolumeOf(folder).empty() || VolumeOf(folder) != VolumeOf(FolderOf(target))) {
    folder = FolderOf(target);
  }
  return TempMoveName(WithTrailingBackslash(folder));
}

bool DeleteAnyFile(const Text& path) {
  // Clearing the attributes first lets a read-only file be deleted. A path that is already absent
  // also counts as deleted.
  SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(Wide(path)) != 0 || !PathExists(path);
}

// 1 MiB, that is 1048576 bytes per read.
constexpr DWORD kCopyChunk = 1 << 20;

// Copies source to target in chunks, reporting each chunk's bytes (when
// the run counts them) and stopping when the progress says so. The
// target's times are the source's. A target left half-written is deleted.
uint32_t CopyWithProgress(ExecutorHost& host, const Text& source, const Text& target, bool failIfExists) {
  // Other readers and deleters may keep the source open; writers are refused while the copy reads
  // it.
  const FileHandle input(CreateFileW(Wide(source), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!input.valid()) return GetLastError();
  uint32_t error = 0;
  {
    // failIfExists selects CREATE_NEW, which fails with ERROR_FILE_EXISTS on an existing target,
    // the code AttemptPayloadCopy checks for. The output is opened without sharing.
    const FileHandle output(CreateFileW(Wide(target), GENERIC_WRITE, 0, nullptr, failIfExists ? CREATE_NEW : CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!output.valid()) return GetLastError();
    // Most payload files are small: a buffer of the file's own size (one
    // byte more, so the read that sees the end is the second) costs no
    // fresh megabyte of memory per file. Left uninitialised: it is read into.
    LARGE_INTEGER size{};
    // For example, a 300-byte file gets a 301-byte buffer: one read returns 300 bytes and the next
    // returns 0, ending the loop. A file of 1 MiB or more, or one whose size cannot be read, uses
    // kCopyChunk.
    const DWORD chunk = GetFileSizeEx(input.get(), &size) && size.QuadPart < kCopyChunk
                            ? static_cast<DWORD>(size.QuadPart) + 1
                            : kCopyChunk;
    const std::unique_ptr<char[]> buffer(new char[chunk]);
    for (;;) {
      DWORD read = 0;
      if (!ReadFile(input.get(), buffer.get(), chunk, &read, nullptr)) {
        error = GetLastError();
        break;
      }
      if (read == 0) break;
      DWORD written = 0;
      if (!WriteFile(output.get(), buffer.get(), read, &written, nullptr) || written != read) {
        // A short write can leave the last error at 0, so ERROR_WRITE_FAULT is reported instead
        // and the failure is never read as success.
        error = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
        break;
      }
      // Progress is called after every chunk even when bytes are not counted (0 is passed), so a
      // cancel is noticed within one chunk. A false answer becomes ERROR_REQUEST_ABORTED.
      if (!host.NativeProgress(u"$IGNORE$", host.CountsCopiedBytes() ? read : 0)) {
        error = ERROR_REQUEST_ABORTED;
        break;
      }
    }
    // Times are copied only after a complete copy; a failure to read them is ignored.
    if (error == 0) {
      FILETIME created{}, accessed{}, modified{};
      if (GetFileTime(input.get(), &created, &accessed, &modified)) SetFileTime(output.get(), &created, &accessed, &modified);
    }
  }
  // The inner block has already closed the output handle by here, which lets the partly written
  // target be deleted.
  if (error != 0) DeleteFileW(Wide(target));
  return error;
}

}  // namespace

bool PrepareTarget(ExecutorHost& host, const Text& target, bool logRestore, PreparedTarget& prepared, bool& aborted) {
  aborted = false;
  // Resets prepared so nothing from an earlier use remains. copyName starts as the target, which
  // stays the answer when nothing exists there.
  prepared = PreparedTarget{};
  prepared.copyName = target;
  if (!PathExists(target)) return true;
  prepared.existed = true;
  // Permissions are taken over before the move and kept, so FinishTarget can restore them whether
  // or not the copy succeeds.
  if (OverridingPermissions()) prepared.permissions = OverridePermissions(target);
  // Measured before the move: it decides whether a successful move still needs cleanup at restart.
  prepared.inUse = HeldOpen(target);

  // log writes "Restore File" naming the kept copy only when logRestore is set; without logging it
  // returns true. unlog removes the last element under the same condition.
  auto log = [&](const Text& keptCopy) { return !logRestore || host.LogUndo(RestoreFile{target, keptCopy}); };
  auto unlog = [&] {
    if (logRestore) host.UnlogLast();
  };
  const StepOutcome outcome = RunSystemStep(
      host, SystemStep{[&] {
                         // The kept name is chosen afresh on each retry, and the element is logged
                         // before the move, so the move is covered by undo from the moment it
                         // happens.
                         const Text kept = FreeKeptName(target);
                         if (!log(kept)) return StepAttempt::Failure(kUndoLogFailedCode);
                         if (MoveFileExW(Wide(target), Wide(kept), 0)) {
                           prepared.keptCopy = kept;
                           // For example, an in-use a.dll renamed to a.dll.0 stays on disk and is
                           // queued for deletion at restart.
                           prepared.movedAside = prepared.inUse;
                           // A file still open elsewhere can only go at the next restart.
                           if (prepared.inUse) ReplaceAtReboot(kept, Text());
                           return StepAttempt::Success();
                         }
                         // Saved now, because the unlog and log calls that follow can change the
                         // last error.
                         const DWORD moveError = GetLastError();
                         // Nothing was kept: the element naming the kept copy goes.
                         unlog();
                         if (!log(Text())) return StepAttempt::Failure(kUndoLogFailedCode);
                         // Fallback for a file that cannot even be renamed. A reserved temporary
                         // file is scheduled to replace the target at restart, then deleted so the
                         // new copy is written under that name, and copyName points there.
                         const Text replacement = ReplacementName(host, target);
                         if (!replacement.empty() && ReplaceAtReboot(replacement, target)) {
                           DeleteFileW(Wide(replacement));
                           prepared.copyName = replacement;
                           prepared.inUse = true;
                           host.SetRebootNeeded();
                           return StepAttempt::Success();
                         }
                         // When scheduling fails, the reserved file is removed and the element
                         // without a kept copy is withdrawn, so the log matches the untouched
                         // target. The move's own error is the one reported.
                         if (!replacement.empty()) DeleteFileW(Wide(replacement));
                         unlog();
                         return StepAttempt::Failure(moveError);
                       },
                       target});
  // Failing paths that logged call unlog before returning, so only a Done outcome is taken to
  // leave a "Restore File" element behind.
  aborted = outcome == StepOutcome::Aborted;
  prepared.restoreLogged = logRestore && outcome == StepOutcome::Done;
  return outcome == StepOutcome::Done;
}

void FinishTarget(const Text& target, const PreparedTarget& prepared, bool copied) {
  if (copied) {
    if (prepared.permissions) RestorePermissions(*prepared.permissions);
    // On success the kept copy stays only if a logged "Restore File" names it. Otherwise it is
    // deleted now, or at restart when deletion fails.
    if (!prepared.keptCopy.empty() && !prepared.restoreLogged && !DeleteAnyFile(prepared.keptCopy)) {
      ReplaceAtReboot(prepared.keptCopy, Text());
    }
    return;
  }
  // On failure the old file is moved back over whatever the failed copy left at the target. When
  // nothing was kept, as with a restart replacement, only the permissions are restored.
  if (!prepared.keptCopy.empty()) {
    DeleteAnyFile(target);
    MoveFileExW(Wide(prepared.keptCopy), Wide(target), MOVEFILE_REPLACE_EXISTING);
  }
  if (prepared.permissions) RestorePermissions(*prepared.permissions);
}

uint32_t DeleteFileNowOrAtRestart(ExecutorHost& host, const Text& file) {
  if (DeleteAnyFile(file)) return 0;
  // The first deletion's error is the one returned if every fallback fails.
  const DWORD error = GetLastError();
  const Text kept = FreeKeptName(file);
  // Renaming frees the original path at once when deleting the name does not. The renamed file is
  // then deleted now, or queued for deletion at restart.
  if (MoveFileExW(Wide(file), Wide(kept), 0)) {
    if (!DeleteAnyFile(kept)) ReplaceAtReboot(kept, Text());
    return 0;
  }
  // Last resort: the file itself is deleted at restart, which needs a restart, so the run's reboot
  // flag is raised.
  if (ReplaceAtReboot(file, Text())) {
    host.SetRebootNeeded();
    return 0;
  }
  return error;
}

Text TempMoveName(const Text& folder) {
  // Missing folders are created in the reverse of the order MissingFolders returns, and creation
  // errors are not checked. A folder that is still absent makes the first CreateFileW fail with an
  // error that ends the search.
  const std::vector<Text> missing = MissingFolders(folder, [](const Text& path) { return FolderExists(path); });
  for (auto parent = missing.rbegin(); parent != missing.rend(); ++parent) CreateDirectoryW(Wide(*parent), nullptr);
  // CREATE_NEW tests and reserves each name in one step. Only an existing name moves on to the
  // next number, up to move.99999; any other error ends the search with empty text.
  for (int64_t n = 0; n < 100000; ++n) {
    Text candidate = WithTrailingBackslash(folder) + u"move." + IntToText(n);
    const HANDLE file =
        CreateFileW(Wide(candidate), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return candidate;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return Text();
}

bool ReplaceAtReboot(const Text& from, const Text& to) {
  // With no destination, MOVEFILE_DELAY_UNTIL_REBOOT queues a deletion; with one, it queues a
  // replacement of an existing to. Neither happens now: the system records both for the next
  // restart.
  if (to.empty()) return MoveFileExW(Wide(from), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
  return MoveFileExW(Wide(from), Wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

uint32_t CancelReplacementAtReboot(const Text& target) {
  constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  constexpr wchar_t kPendingRenames[] = L"PendingFileRenameOperations";
  LONG error = ERROR_SUCCESS;
  const RegistryKey key = RegistryKey::Open(HKEY_LOCAL_MACHINE, kSessionManager, KEY_QUERY_VALUE | KEY_SET_VALUE, &error);
  // A missing Session Manager key means nothing is pending, so the result is 0.
  if (!key) return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<uint32_t>(error);
  DWORD type = 0, size = 0;
  // This call passes no buffer and learns only the type and the size. A missing value means no
  // operations are pending.
  error = RegQueryValueExW(key.Get(), kPendingRenames, nullptr, &type, nullptr, &size);
  if (error == ERROR_FILE_NOT_FOUND) return 0;
  if (error != ERROR_SUCCESS) return static_cast<uint32_t>(error);
  // A value of any other type is left alone.
  if (type != REG_MULTI_SZ) return 0;
  // One wide character more than the reported size keeps the text zero-ended even if the stored
  // data lacks its final zero. After the read it is trimmed to the bytes actually returned.
  std::wstring list(size / sizeof(wchar_t) + 1, L'\0');
  error = RegQueryValueExW(key.Get(), kPendingRenames, nullptr, &type, reinterpret_cast<BYTE*>(list.data()), &size);
  if (error != ERROR_SUCCESS) return static_cast<uint32_t>(error);
  list.resize(size / sizeof(wchar_t));

  // The list holds pairs (from, to), each text ended by a zero; "to" is
  // "!" before the name for a replacement, empty for a deletion.
  std::vector<std::wstring> texts;
  for (size_t start = 0; start < list.size();) {
    const size_t end = std::min(list.find(L'\0', start), list.size());
    texts.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  while (!texts.empty() && texts.back().empty()) texts.pop_back();
  const std::wstring wanted = std::wstring(L"\\??\\") + Wide(target);
  std::wstring kept;
  bool withdrawn = false;
  for (size_t i = 0; i < texts.size(); i += 2) {
    const std::wstring& from = texts[i];
    const std::wstring to = i + 1 < texts.size() ? texts[i + 1] : std::wstring();
    // A leading "!" is removed before comparing, so entries with or without it both match. A
    // deletion's empty "to" never matches.
    const std::wstring name = !to.empty() && to[0] == L'!' ? to.substr(1) : to;
    if (!name.empty() && CompareStringOrdinal(name.c_str(), -1, wanted.c_str(), -1, TRUE) == CSTR_EQUAL) {
      // The waiting replacement file is deleted under its path without the prefix, and its pair is
      // left out of the rewritten list.
      const std::wstring copy = from.starts_with(L"\\??\\") ? from.substr(4) : from;
      SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(copy.c_str());
      withdrawn = true;
      continue;
    }
    // Unmatched pairs are kept as they were, each text ended by a zero.
    kept += from + L'\0' + to + L'\0';
  }
  // When nothing matched, the registry value is not touched.
  if (!withdrawn) return 0;
  if (kept.empty()) {
    // When no pairs remain, the value is deleted rather than written empty.
    error = RegDeleteValueW(key.Get(), kPendingRenames);
  } else {
    // The extra zero ends the REG_MULTI_SZ list.
    kept += L'\0';
    error = RegSetValueExW(key.Get(), kPendingRenames, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(kept.data()),
                           static_cast<DWORD>(kept.size() * sizeof(wchar_t)));
  }
  return static_cast<uint32_t>(error);
}

uint32_t CopyWithLink(ExecutorHost& host, const Text& source, const Text& target, bool failIfExists) {
  // A hard link is used only when the setting is on and the source and the target's folder share a
  // volume, since a link cannot cross volumes. Otherwise, or when CreateHardLinkW fails, the
  // chunked copy runs.
  if (SettingIsTrue(u"NATIVE_HARDLINK") && !VolumeOf(source).empty() && VolumeOf(source) == VolumeOf(FolderOf(target))) {
    // CreateHardLinkW does not replace an existing name. With failIfExists off, an existing target
    // therefore falls through to the chunked copy, which overwrites it with CREATE_ALWAYS.
    if (failIfExists && PathExists(target)) return ERROR_ALREADY_EXISTS;
    if (CreateHardLinkW(Wide(target), Wide(source), nullptr)) {
      // A link needs no copying, so its whole size is reported in one progress call.
      const uint64_t size = FileSizeOf(target);
      // Stopped here, the link made is taken away as a half-written copy
      // is: no undo element stands for it.
      if (!host.NativeProgress(u"$IGNORE$", host.CountsCopiedBytes() ? size : 0)) {
        DeleteFileW(Wide(target));
        return ERROR_REQUEST_ABORTED;
      }
      SetFileAttributesW(Wide(target), FILE_ATTRIBUTE_NORMAL);
      return 0;
    }
  }
  if (const uint32_t error = CopyWithProgress(host, source, target, failIfExists); error != 0) return error;
  SetFileAttributesW(Wide(target), FILE_ATTRIBUTE_NORMAL);
  return 0;
}

uint64_t FileSizeOf(const Text& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(Wide(path), GetFileExInfoStandard, &data)) return 0;
  // Joins the two 32-bit halves: a high part of 1 and a low part of 0 give 4294967296.
  return (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

namespace {

// One attempt at copying a payload file to copyName: by CopyWithLink, and
// by a plain copy when that fails (progress backed up and restored between
// the two). keepExisting: a file at copyName is never replaced; finding one
// sets appeared. A cancel in the progress sets cancelled. Failure(0) for a
// cancel or a file that appeared, else the system's code.
StepAttempt AttemptPayloadCopy(ExecutorHost& host, const Text& source, const Text& copyName, bool keepExisting,
                               bool& cancelled, bool& appeared) {
  // ERROR_FILE_EXISTS comes from CREATE_NEW and CopyFileW; ERROR_ALREADY_EXISTS comes from
  // CopyWithLink's own check.
  const auto isThere = [](uint32_t error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; };
  // Backed up before the first try, so bytes counted by a failed link or chunked copy can be taken
  // back before the plain copy reports the whole size.
  host.BackUpProgress();
  if (!host.NativeProgress(copyName, 0)) {
    cancelled = true;
    return StepAttempt::Failure(0);
  }
  const uint32_t linkError = CopyWithLink(host, source, copyName, keepExisting);
  if (linkError == 0) return StepAttempt::Success();
  if (linkError == ERROR_REQUEST_ABORTED) {
    cancelled = true;
    return StepAttempt::Failure(0);
  }
  // An existing file found while keepExisting is set is reported through appeared, not as a system
  // error.
  if (keepExisting && isThere(linkError)) {
    appeared = true;
    return StepAttempt::Failure(0);
  }
  // Undoes any bytes the failed attempt reported before the fallback counts the file again.
  host.RestoreProgressBackup();
  // The plain copy gives no per-chunk callbacks here, so the source's full size is reported in one
  // call before it starts.
  if (!host.NativeProgress(copyName, FileSizeOf(source))) {
    cancelled = true;
    return StepAttempt::Failure(0);
  }
  if (CopyFileW(Wide(source), Wide(copyName), keepExisting ? TRUE : FALSE)) {
    SetFileAttributesW(Wide(copyName), FILE_ATTRIBUTE_NORMAL);
    return StepAttempt::Success();
  }
  const DWORD error = GetLastError();
  if (keepExisting && isThere(error)) {
    appeared = true;
    return StepAttempt::Failure(0);
  }
  return StepAttempt::Failure(error);
}

}  // namespace

CommonCopyResult CommonCopy(ExecutorHost& host, const Text& source, const Text& targetFolder, const Text& fileName,
                            const CommonCopyOptions& options) {
  CommonCopyResult result;
  const Text target = WithTrailingBackslash(targetFolder) + fileName;
  // The first progress call names the target. A false answer aborts before anything is touched.
  if (!host.NativeProgress(target, 0)) {
    result.aborted = true;
    return result;
  }
  // Abort sets skipped as well as aborted, so the target counts as left alone.
  switch (host.NativeOverwriteProcessor(source, target)) {
    case OverwriteAnswer::Copy:
      break;
    case OverwriteAnswer::Skip:
      result.skipped = true;
      return result;
    case OverwriteAnswer::Abort:
      result.skipped = true;
      result.aborted = true;
      return result;
  }

  PreparedTarget prepared;
  // result.aborted receives PrepareTarget's abort flag. Any failure returns with installed still
  // false.
  if (!PrepareTarget(host, target, options.logUndo, prepared, result.aborted)) return result;
  result.existed = prepared.existed;
  result.movedAside = prepared.movedAside;
  // When the folder cannot be made, the old file is put back before the abort.
  if (!EnsureFolder(host, targetFolder)) {
    FinishTarget(target, prepared, false);
    result.aborted = true;
    return result;
  }

  // This may be the replacement name scheduled for restart rather than the target itself.
  const Text& copyName = prepared.copyName;
  bool cancelled = false;
  SystemStep copy{[&] {
                    bool appeared = false;  // never: the copy may replace what is there
                    return AttemptPayloadCopy(host, source, copyName, false, cancelled, appeared);
                  },
                  copyName, [&] { return !cancelled && IsRegularFile(copyName); }};
  // Only a target that did not exist gets "Delete File" as the step's undo; an existing one is
  // covered by the "Restore File" element that PrepareTarget logged.
  if (!prepared.existed && options.logUndo) copy.undo = DeleteFile{target};
  const StepOutcome outcome = RunSystemStep(host, copy);
  const bool copied = outcome == StepOutcome::Done;
  // A failed copy that was not aborted withdraws the "Restore File" element, because FinishTarget
  // puts the old file back and nothing is left to undo.
  if (!copied && prepared.restoreLogged && outcome != StepOutcome::Aborted) host.UnlogLast();
  FinishTarget(target, prepared, copied);
  // A cancel seen during the copy is reported as an abort even when the step's outcome is not
  // Aborted.
  if (cancelled || outcome == StepOutcome::Aborted) {
    result.aborted = true;
    return result;
  }
  result.installed = copied;
  result.copyName = copyName;
  // The log line names the target even when the file was written to its restart replacement.
  if (copied) host.WriteLogLine(u"        < " + target + u" >");
  return result;
}

CommonCopyResult CopyToAbsentTarget(ExecutorHost& host, const Text& source, const Text& targetFolder,
                                    const Text& fileName) {
  CommonCopyResult result;
  const Text target = WithTrailingBackslash(targetFolder) + fileName;
  if (!host.NativeProgress(target, 0)) {
    result.aborted = true;
    return result;
  }
  // No overwrite decision: an absent target is copied, and one that is
  // there by now is not replaced here.
  bool cancelled = false;
  // keepExisting is true, so neither the link nor the plain copy replaces a file, and appeared is
  // written straight into the result.
  SystemStep copy{[&] { return AttemptPayloadCopy(host, source, target, true, cancelled, result.appeared); },
                  target,
                  // A file there that this copy did not make is not the copy's result.
                  [&] { return !cancelled && !result.appeared && IsRegularFile(target); }};
  const StepOutcome outcome = RunSystemStep(host, copy);
  if (cancelled || outcome == StepOutcome::Aborted) {
    result.aborted = true;
    return result;
  }
  // An appeared target leaves installed false, and the caller withdraws the element it logged for
  // it.
  result.installed = outcome == StepOutcome::Done;
  result.copyName = target;
  if (result.installed) host.WriteLogLine(u"        < " + target + u" >");
  return result;
}

}  // namespace quorvex

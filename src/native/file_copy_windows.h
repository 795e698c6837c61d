// Putting a file in place the way every file executor does: making room at
// the target (an existing file is kept aside on the same volume so that a
// rollback can put it back byte for byte; one that is in use and cannot be
// moved is replaced at the next restart), copying with a hard link where
// allowed and with byte progress, and the common copy of a payload group.
#pragma once

// Before the engine's headers, so that the undo kind DeleteFile keeps its
// name (undo_element.h lifts the system's macro of that name).
#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "commands/file_permissions_windows.h"
#include "native/action_executor.h"
#include "native/executor_retry.h"
#include "platform/text.h"

namespace quorvex {

// What PrepareTarget did about an existing target.
struct PreparedTarget {
  bool existed = false;
  // The target is held open elsewhere: it was moved aside (movedAside) or
  // will be replaced at the next restart from copyName.
  bool inUse = false;
  bool movedAside = false;
  // Where the old file now is ("" when it could not be moved).
  Text keptCopy;
  // Where the new file must be written: the target, or a temporary name
  // that replaces the target at the next restart.
  Text copyName;
  // The old file's security, put onto the new file after the copy.
  std::optional<SavedPermissions> permissions;
  // "Restore File" was logged for the target.
  bool restoreLogged = false;
};

// Makes room at target. When it exists, the old file is moved to the first
// free name target + "." + N, with "Restore File" logged first when
// logRestore; when it cannot be moved (in use and locked), a temporary name
// from TempMoveName is scheduled to replace it at the next restart, the
// run's reboot flag is set and "Restore File" without a kept copy is
// logged. False when that failed too (the error went to
// NativeErrorProcessor; aborted tells an abort).
bool PrepareTarget(ExecutorHost& host, const Text& target, bool logRestore, PreparedTarget& prepared, bool& aborted);

// After the copy: on success the kept copy is no longer needed unless the
// "Restore File" element refers to it; on failure the old file goes back to
// the target.
void FinishTarget(const Text& target, const PreparedTarget& prepared, bool copied);

// Deletes a file for an undo step: attributes set to normal, then deleted;
// one that is held open is moved aside (and goes at the next restart) or,
// failing that, deleted at the next restart with the run's reboot flag set.
// The system's code when none of that worked; 0 also when the file is gone.
uint32_t DeleteFileNowOrAtRestart(ExecutorHost& host, const Text& file);

// TempMoveName: the first "move.N" that the folder does not hold, created
// empty so that no one else takes it.
Text TempMoveName(const Text& folder);
// ReplaceAtReboot: from replaces to at the next restart (to "" deletes from).
bool ReplaceAtReboot(const Text& from, const Text& to);
// Withdraws every replacement of target waiting for the next restart and
// deletes the copies that would have replaced it (a rollback of a target
// that was in use keeps the old file). The system's code when the list of
// pending operations could not be rewritten, else 0.
uint32_t CancelReplacementAtReboot(const Text& target);

// CopyWithLink: a hard link when NATIVE_HARDLINK is "TRUE" and both are on
// one volume, else a copy in chunks that reports each chunk's bytes through
// host.NativeProgress when host.CountsCopiedBytes() (and 0 otherwise, so a
// cancel is still seen). The system's error
// code (0 on success; ERROR_REQUEST_ABORTED when the progress asked to stop).
uint32_t CopyWithLink(ExecutorHost& host, const Text& source, const Text& target, bool failIfExists);

// The size of a file in bytes, 0 when it cannot be read.
uint64_t FileSizeOf(const Text& path);

// One file of the common copy and what the copy did.
struct CommonCopyResult {
  bool aborted = false;      // the action must end with false
  bool installed = false;    // the file is in place
  bool skipped = false;      // the overwrite decision left the target alone
  bool existed = false;      // a file was at the target before
  bool movedAside = false;   // that file was in use and moved aside
  Text copyName;             // where the new file was written (the target, or its replacement at restart)
  bool appeared = false;     // CopyToAbsentTarget: the target was there after all; nothing was done to it
};

struct CommonCopyOptions {
  // Log "Delete File" / "Restore File" for the target.
  bool logUndo = true;
};

// The common copy of one payload file: progress, overwrite decision,
// PrepareTarget, nested "Create Folder", undo element, CopyWithLink with a
// plain copy as fallback, the success line.
CommonCopyResult CommonCopy(ExecutorHost& host, const Text& source, const Text& targetFolder, const Text& fileName,
                            const CommonCopyOptions& options);

// The common copy of a payload file onto a target that did not exist when
// its "Delete File" element was logged (the caller logs it, in a batch with
// others, before this call): progress, CopyWithLink and the plain copy as
// fallback, both of which never replace a file (an absent target needs no
// overwrite decision: it is always copied). A target
// that exists by now is left untouched and reported as appeared: the
// element logged for it must be withdrawn before anything is done to it.
// The target's folder exists.
CommonCopyResult CopyToAbsentTarget(ExecutorHost& host, const Text& source, const Text& targetFolder,
                                    const Text& fileName);

}  // namespace quorvex

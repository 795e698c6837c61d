// "Copy/Move Local Files": copies or moves the files that match a mask,
// keeping their sub-folders below the target folder.
#include <windows.h>

#include "engine/value_helpers.h"
#include "native/executor_files_windows.h"
#include "native/executor_folders_windows.h"
#include "native/executor_text.h"
#include "native/executor_windows_support.h"
#include "native/file_copy_windows.h"
#include "platform/find_handle.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// One file found by ListMatching. The copy loop appends relativeFolder to the target folder, so
// the source's sub-folder layout is rebuilt below it.
struct FoundFile {
  Text path;            // full path
  Text relativeFolder;  // below the source folder, "" or ending with a backslash
  Text name;
};

// Adds every non-folder entry of folder+relative that matches mask, then, when recursive, goes
// into each sub-folder with relative extended by its name and a backslash. A folder's own files
// therefore come before those of its sub-folders, and a folder that cannot be listed adds nothing.
// Example: folder "C:\src\", mask "*.txt" and a file "C:\src\a\b.txt" give relativeFolder "a\" and
// name "b.txt".
void ListMatching(const Text& folder, const Text& relative, const Text& mask, bool recursive,
                  std::vector<FoundFile>& found) {
  WIN32_FIND_DATAW data{};
  if (const FindHandle search(FindFirstFileW(Wide(folder + relative + mask), &data)); search.valid()) {
    do {
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        const Text name = FromWide(data.cFileName);
        found.push_back(FoundFile{folder + relative + name, relative, name});
      }
    } while (FindNextFileW(search.get(), &data));
  }
  if (!recursive) return;
  // The second pass lists with "*" rather than the mask, so sub-folders whose names do not match
  // the mask are still walked.
  if (const FindHandle search(FindFirstFileW(Wide(folder + relative + u"*"), &data)); search.valid()) {
    do {
      const Text name = FromWide(data.cFileName);
      // Skipping "." and ".." keeps the walk from looping back into the same folder or its parent.
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && name != u"." && name != u"..") {
        ListMatching(folder, relative + name + u"\\", mask, true, found);
      }
    } while (FindNextFileW(search.get(), &data));
  }
}

}  // namespace

bool ExecuteCopyMoveLocalFiles(ExecutorHost& host, const std::vector<Text>& fields) {
  const Text sourceFolder = WithTrailingBackslash(FieldAt(fields, 0));
  const Text mask = FieldAt(fields, 1);
  const Text targetFolder = WithTrailingBackslash(FieldAt(fields, 2));
  const bool copy = IsTrue(FieldAt(fields, 3));
  const bool recursive = IsTrue(FieldAt(fields, 4));
  Text newName = FieldAt(fields, 5);
  // A fixed new name is used only when both the mask and the name are free of wildcards. Otherwise
  // each file keeps its own name.
  if (HasWildcard(mask) || HasWildcard(newName)) newName.clear();

  const Text summary = sourceFolder + mask + u" -> " + targetFolder;
  // A delayed run counts these files by their bytes (their weight when recorded).
  if (!host.CountsCopiedBytes() && !host.NativeProgress(summary, 1048576)) return false;

  std::vector<FoundFile> files;
  // The whole list is taken before the first transfer, so files this loop writes are never found
  // again by the listing.
  ListMatching(sourceFolder, Text(), mask, recursive, files);
  for (const FoundFile& file : files) {
    const Text folder = targetFolder + file.relativeFolder;
    // A missing target sub-folder is made by a nested "Create Folder", which logs its own undo. A
    // false return there ends the whole action.
    if (!EnsureFolder(host, folder)) return false;
    const Text target = folder + (newName.empty() ? file.name : newName);
    // The overwrite processor decides for each file: Skip passes on to the next file, and Abort
    // ends the action with nothing logged for this file.
    switch (host.NativeOverwriteProcessor(file.path, target)) {
      case OverwriteAnswer::Copy:
        break;
      case OverwriteAnswer::Skip:
        continue;
      case OverwriteAnswer::Abort:
        return false;
    }
    // A moved file is not taken back by a rollback or an uninstall: deleting
    // it there would lose the only copy of what was moved.
    PreparedTarget prepared;
    bool aborted = false;
    // If PrepareTarget fails and reports aborted, the action ends. Any other failure only skips
    // this file.
    if (!PrepareTarget(host, target, copy, prepared, aborted)) {
      if (aborted) return false;
      continue;
    }
    // The transfer writes to prepared.copyName rather than straight to target. FinishTarget is
    // then told whether the transfer was done.
    const Text& copyName = prepared.copyName;
    bool cancelled = false;
    SystemStep transfer{[&] {
                          uint32_t error = 0;
                          if (copy) {
                            // Progress is backed up before CopyWithLink, so that a failed
                            // attempt's progress can be restored before the plain CopyFileW retry.
                            host.BackUpProgress();
                            error = CopyWithLink(host, file.path, copyName, false);
                            // ERROR_REQUEST_ABORTED sets cancelled, and the step is reported as
                            // failed with code 0. After FinishTarget, cancelled ends the action.
                            if (error == ERROR_REQUEST_ABORTED) {
                              cancelled = true;
                              return StepAttempt::Failure(0);
                            }
                            if (error != 0) {
                              host.RestoreProgressBackup();
                              if (CopyFileW(Wide(file.path), Wide(copyName), FALSE)) error = 0;
                            }
                          } else {
                            // MoveFileWithProgressW is tried first, then MoveFileExW. Both pass
                            // MOVEFILE_COPY_ALLOWED, so a move to another volume is allowed.
                            // GetLastError reports the second call's error.
                            if (!MoveFileWithProgressW(Wide(file.path), Wide(copyName), nullptr, nullptr,
                                                       MOVEFILE_COPY_ALLOWED) &&
                                !MoveFileExW(Wide(file.path), Wide(copyName), MOVEFILE_COPY_ALLOWED)) {
                              error = GetLastError();
                            }
                          }
                          return error == 0 ? StepAttempt::Success() : StepAttempt::Failure(error);
                        },
                        file.path + u"\r->\r" + copyName, [&] { return !cancelled && IsRegularFile(copyName); }};
    // Only a copy to a target that did not exist before gets a DeleteFile undo.
    if (copy && !prepared.existed) transfer.undo = DeleteFile{target};
    const StepOutcome outcome = RunSystemStep(host, transfer);
    const bool done = outcome == StepOutcome::Done;
    // When the transfer did not happen and the action goes on, the restore element PrepareTarget
    // logged is withdrawn with UnlogLast.
    if (!done && prepared.restoreLogged && outcome != StepOutcome::Aborted) host.UnlogLast();
    FinishTarget(target, prepared, done);
    // Cancel and abort end the action only after FinishTarget has settled the target.
    if (cancelled || outcome == StepOutcome::Aborted) return false;
    if (done) host.WriteLogLine(u"        < " + file.path + u" -> " + target + u" >");
  }
  host.WriteLogLine(u"        < " + summary + u" >");
  return true;
}

}  // namespace quorvex

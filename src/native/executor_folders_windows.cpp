/*
 * Runs "Create Folder" and "Delete Files", and provides EnsureFolder, through which other
 * executors get a target folder by a nested "Create Folder". Create Folder works out the missing
 * folders before its step, creates them parent first, and logs a DeleteFolder undo that names
 * exactly those folders. Delete Files lists its matches first and then deletes them without
 * checking results or logging undo.
 */
#include "native/executor_folders_windows.h"

#include <windows.h>

#include "native/executor_text.h"
#include "native/executor_windows_support.h"
#include "platform/find_handle.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// Creates the missing folders, the shallowest first.
StepAttempt CreateFolders(const std::vector<Text>& missingDeepestFirst) {
  // Going through the deepest-first list in reverse creates each parent before its child, since
  // CreateDirectoryW makes one level only.
  for (auto folder = missingDeepestFirst.rbegin(); folder != missingDeepestFirst.rend(); ++folder) {
    if (!CreateDirectoryW(Wide(*folder), nullptr)) {
      const DWORD error = GetLastError();
      // A file of that name is in the way: the folder is not there.
      if (error != ERROR_ALREADY_EXISTS || !FolderExists(*folder)) return StepAttempt::Failure(error);
    }
  }
  return StepAttempt::Success();
}

}  // namespace

bool ExecuteCreateFolder(ExecutorHost& host, const std::vector<Text>& fields) {
  const Text given = FieldAt(fields, 0);
  const Text folder = WithoutTrailingBackslash(given);
  if (!host.NativeProgress(given, 1024)) return false;

  // The missing folders are found before the step, so the undo names only folders this action
  // creates. When none are missing, no undo is logged.
  const std::vector<Text> missing = MissingFolders(folder, [](const Text& path) { return FolderExists(path); });
  SystemStep create{[&] {
                      // An empty path fails with ERROR_INVALID_NAME.
                      if (folder.empty()) return StepAttempt::Failure(ERROR_INVALID_NAME);
                      return CreateFolders(missing);
                    },
                    given, [&] { return FolderExists(folder); }};
  if (!missing.empty()) create.undo = DeleteFolder{missing};

  const StepOutcome outcome = RunSystemStep(host, create);
  if (outcome == StepOutcome::Aborted) return false;
  if (outcome == StepOutcome::Done) host.WriteLogLine(u"        < " + given + u" >");
  return true;
}

bool ExecuteDeleteFiles(ExecutorHost& host, const std::vector<Text>& fields) {
  const Text folder = EndingWithBackslash(FieldAt(fields, 0));
  const Text mask = FieldAt(fields, 1);
  if (!host.NativeProgress(folder + mask, 102400)) return false;

  std::vector<Text> files;
  WIN32_FIND_DATAW found{};
  if (const FindHandle search(FindFirstFileW(Wide(folder + mask), &found)); search.valid()) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) files.push_back(folder + FromWide(found.cFileName));
    } while (FindNextFileW(search.get(), &found));
  }
  for (auto file = files.rbegin(); file != files.rend(); ++file) {
    // The attribute is reset to normal first because DeleteFileW fails on read-only files. Both
    // results are ignored.
    SetFileAttributesW(Wide(*file), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(Wide(*file));
  }
  host.WriteLogLine(u"        < " + folder + mask + u" >");
  return true;
}

bool EnsureFolder(ExecutorHost& host, const Text& folder) {
  if (FolderExists(WithoutTrailingBackslash(folder))) return true;
  if (!host.ExecuteNested(u"Create Folder", {folder})) return false;
  // Existence is checked again because the nested action can return true after a failure was
  // ignored without making the folder.
  return FolderExists(WithoutTrailingBackslash(folder));
}

}  // namespace quorvex

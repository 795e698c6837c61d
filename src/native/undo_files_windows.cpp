// Undoing what the file executors did: folders they created, files they
// copied, registered or shared, and files they replaced.
#include <windows.h>

#include "native/executor_text.h"
#include "native/executor_windows_support.h"
#include "native/undo_steps_windows.h"
#include "platform/find_handle.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// Whether the folder holds nothing but "." and ".."; false when it cannot
// be listed.
bool FolderIsEmpty(const Text& folder) {
  WIN32_FIND_DATAW found{};
  const FindHandle search(FindFirstFileW(Wide(folder + u"\\*"), &found));
  if (!search.valid()) return false;
  do {
    const Text name = FromWide(found.cFileName);
    if (name != u"." && name != u"..") return false;
  } while (FindNextFileW(search.get(), &found));
  return true;
}

}  // namespace

UndoStepResult UndoDeleteFolder(ExecutorHost& host, const DeleteFolder& element) {
  UndoOutcome result = UndoOutcome::Done;
  for (const Text& listed : element.folders) {
    const Text folder = WithoutTrailingBackslash(listed);
    if (!PathExists(folder)) continue;
    if (!FolderIsEmpty(folder)) break;
    const StepOutcome outcome = RunSystemStep(
        host, SystemStep{[&] {
                           return RemoveDirectoryW(Wide(folder)) ? StepAttempt::Success()
                                                                 : StepAttempt::Failure(GetLastError());
                         },
                         listed, [&] { return !PathExists(folder); }});
    if (outcome == StepOutcome::Done) host.WriteLogLine(u"          < " + listed + u" >");
    result = Worse(result, AsUndoOutcome(outcome));
    if (outcome != StepOutcome::Done) break;
  }
  return {result, Text()};
}

}  // namespace quorvex

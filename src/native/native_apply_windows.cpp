/*
 * Implements the native apply interface on Windows by running each job on a TNativeThread worker.
 * Every public operation that acts on the machine ends in Spool. Spool builds the thread's setup
 * from the shared log, progress state and prompts, waits for the thread without abandoning it, and
 * turns a cancel into the outcome's spooler result. Interrupted runs in the log are recovered
 * once, before the first record or delayed install. CompleteInstallation and EndOfScript close the
 * log's run and delete the copies it kept for rollback.
 */
#include "native/native_apply_windows.h"

#include <windows.h>

#include <shlobj.h>

#include "engine/busy_scope.h"
#include "engine/execution_log.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "engine/workers/progress_report.h"
#include "engine/workers/waiting_display.h"
#include "engine/workers/worker_wait.h"
#include "native/apply_commands.h"
#include "native/engine_cache_paths.h"
#include "native/native_prompt_dialog_windows.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

constexpr TextView kSpoolerOrigin = u"Native Spooler";
constexpr TextView kCancelOrigin = u"Cancel at Native Engine Time";
constexpr TextView kSourcesNotFound = u"Original setup sources required to complete operation, sources not found";
constexpr TextView kSourcesOrigin = u"Native Engine Source Acquisition";

// Adds one backslash when it is missing: "C:\Data" becomes "C:\Data\", and an empty folder stays
// empty.
Text Slashed(Text folder) {
  if (!folder.empty() && folder.back() != u'\\') folder.push_back(u'\\');
  return folder;
}

bool FileExists(const Text& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path));
  // A folder of that name counts as missing.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

HWND OwnerOf(EngineState& engine) {
  WaitingDisplay* display = engine.services.Find<WaitingDisplay>();
  // Without a waiting display, the dialogs have no owner window.
  return display != nullptr ? static_cast<HWND>(display->PageWindow()) : nullptr;
}

// Asks for the folder of the original setup sources; "" when cancelled.
Text AskForSourceFolder(HWND owner) {
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  browse.lpszTitle = L"Please locate your original setup sources to continue operation";
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
  if (chosen == nullptr) return Text();
  wchar_t path[MAX_PATH] = {};
  // A chosen item that is not a file system path gives "", just as a cancel would; the item list
  // is freed in both cases.
  const bool named = SHGetPathFromIDListW(chosen, path) != FALSE;
  CoTaskMemFree(chosen);
  return named ? FromWide(path) : Text();
}

// Deletes everything below folder (not the folder itself).
void EmptyFolder(const Text& folder) {
  // The folder must end in a backslash, because both the search pattern and the entry paths are
  // formed by appending to it.
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(Wide(folder + u"*"), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const Text name = FromWide(found.cFileName);
    if (name == u"." || name == u"..") continue;
    const Text path = folder + name;
    // Attributes are cleared first so that read-only entries can be deleted.
    SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_NORMAL);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      EmptyFolder(path + u"\\");
      RemoveDirectoryW(Wide(path));
    } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      RemoveDirectoryW(Wide(path));  // a link: removed, what it points to kept
    } else {
      DeleteFileW(Wide(path));
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// A drive's root ("C:\", "\\server\share\") is never a log's own folder.
bool IsRootFolder(TextView folder) {
  if (folder.size() <= 3) return true;
  if (folder.starts_with(u"\\\\")) {
    const size_t server = folder.find(u'\\', 2);
    const size_t share = server == TextView::npos ? TextView::npos : folder.find(u'\\', server + 1);
    // For example, "\\srv\sh\" has its share's backslash last and is a root, while
    // "\\srv\sh\logs\" is not. A UNC path with no share part also counts as a root.
    return share == TextView::npos || share + 1 >= folder.size();
  }
  return false;
}

// The copies kept for a rollback are of no use once the run has ended.
void DeleteKeptCopies(const std::vector<Text>& keptCopies) {
  for (const Text& copy : keptCopies) {
    SetFileAttributesW(Wide(copy), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(Wide(copy));
  }
}

}  // namespace

PromptButton DialogPrompts::AskError(TextView text) {
  return ShowFiveButtonPrompt(OwnerOf(engine_), kErrorPromptCaption, text, PromptIcon::Error);
}

PromptButton DialogPrompts::AskOverwrite(TextView text) {
  return ShowFiveButtonPrompt(OwnerOf(engine_), kOverwritePromptCaption, text, PromptIcon::Question);
}

WindowsNativeApply::WindowsNativeApply(EngineState& engine, const ScriptImage& image, TNativeLog& log,
                                       NativeExecutors executors, NativePrompts* prompts)
    : engine_(engine),
      image_(image),
      log_(log),
      executors_(std::move(executors)),
      dialogPrompts_(engine),
      prompts_(prompts != nullptr ? *prompts : dialogPrompts_) {
  // A total of zero or less leaves the progress maximum at 0.
  state_.progressMaximum = image.NativeProgressTotal > 0 ? static_cast<uint64_t>(image.NativeProgressTotal) : 0;
}

bool WindowsNativeApply::LocateSources() {
  const Text dataFile = GetVariable(u"PRODUCTCODE");
  // The data file is named by PRODUCTCODE and looked for in DATADIR.
  if (FileExists(Slashed(GetVariable(u"DATADIR")) + dataFile)) return true;
  // Outside maintenance, a missing data file is not asked for and counts as located.
  if (!IsTrue(GetVariable(u"MAINTENANCE"))) return true;
  if (!engine_.silent) {
    // After each folder that lacks the data file, the user is asked again. This continues until a
    // folder holds the file itself or in its data subfolder, or until the dialog is cancelled. A
    // silent run never asks.
    for (;;) {
      const Text chosen = AskForSourceFolder(OwnerOf(engine_));
      if (chosen.empty()) break;
      const Text folder = Slashed(chosen);
      for (const Text& candidate : {folder, folder + u"data\\"}) {
        if (FileExists(candidate + dataFile)) {
          AssignVariable(u"DATADIR", candidate, kSourcesOrigin);
          return true;
        }
      }
    }
  }
  AssignVariable(u"LASTERROR", kSourcesNotFound, kSourcesOrigin);
  return false;
}

bool WindowsNativeApply::RunImmediately(const ActionRecord& record) {
  const NativeRunOutcome outcome = Spool(NativeJob::Record, &record);
  // A record that failed outright says why, as a delayed run does.
  if (outcome.runResult == kRunFailed && !outcome.errorText.empty()) {
    AssignVariable(u"LASTERROR", outcome.errorText, kSpoolerOrigin);
  }
  return outcome.spoolerResult;
}

bool WindowsNativeApply::RollbackEnabled() {
  // The comparison ignores case, so "false" also turns rollback off; an empty NATIVE_ROLLBACK
  // leaves it on.
  return !EqualsIgnoreCase(GetVariable(u"NATIVE_ROLLBACK"), u"FALSE") && !installationCompleted_;
}

void WindowsNativeApply::Rollback() { Spool(NativeJob::Rollback, nullptr); }

void WindowsNativeApply::RollbackIfEnabled() { quorvex::RollbackIfEnabled(engine_); }

NativeRunOutcome WindowsNativeApply::Run(NativeRun run) {
  return Spool(run == NativeRun::Uninstall ? NativeJob::Uninstall : NativeJob::DelayedInstall, nullptr);
}

void WindowsNativeApply::CompleteInstallation() {
  // The flag is set before the log is written, so rollback stays off even when completing the run
  // fails; the kept copies then stay on disk.
  installationCompleted_ = true;
  const std::optional<std::vector<Text>> keptCopies = log_.CompleteRun();
  if (!keptCopies) {
    ExecutionLog().WriteLogLine(u"      <Trace>Apply Changes: the end of the installation could not be written to "
                                u"the native log</Trace>");
    return;
  }
  DeleteKeptCopies(*keptCopies);
}

void WindowsNativeApply::RemoveNativeLog(TextView base, bool withItsFolder) {
  // The log's files are closed first so that their open handles do not stop the deletes.
  log_.CloseFiles();
  const NativeLogPaths paths = NativeLogPathsOf(base);
  for (const Text& path : {paths.elements, paths.data, paths.weight, paths.bitness}) {
    SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(Wide(path));
  }
  const Text folder = NativeLogFolderOf(base);
  // A log named at a drive's root takes only its own files with it.
  if (!withItsFolder || folder.empty() || IsRootFolder(folder)) return;
  EmptyFolder(folder);
  RemoveDirectoryW(Wide(folder));
}

void WindowsNativeApply::RecoverInterruptedRunsOnce() {
  if (recoveryDone_) return;
  // The flag is marked done before the checks, so each object makes at most one recovery attempt,
  // even when rollback is off or nothing was interrupted.
  recoveryDone_ = true;
  if (EqualsIgnoreCase(GetVariable(u"NATIVE_ROLLBACK"), u"FALSE")) return;
  if (log_.FindInterruptedRuns().empty()) return;
  Spool(NativeJob::Recover, nullptr);
}

void WindowsNativeApply::EndOfScript() {
  // A script that changed nothing through the native engine touches no log.
  if (!log_.HasOpenRun() && !log_.HasPendingEntries()) return;
  const std::optional<std::vector<Text>> keptCopies = log_.CompleteRun();
  if (keptCopies) DeleteKeptCopies(*keptCopies);  // else the run stays open and its kept copies stay too
}

NativeRunOutcome WindowsNativeApply::Spool(NativeJob job, const ActionRecord* record) {
  // Only records and delayed installs trigger the one-time recovery of interrupted runs; a
  // rollback or an uninstall works on the log as it stands.
  if (job == NativeJob::Record || job == NativeJob::DelayedInstall) RecoverInterruptedRunsOnce();
  const bool rollback = job == NativeJob::Rollback;
  // A rollback after a cancel must itself run to its end.
  const bool restoreCancel = rollback && IsTrue(GetVariable(u"ZARP_IsCancelled"));
  // The cancel flag is cleared for the rollback's run and set again at the end, so the caller
  // still sees the cancel.
  if (restoreCancel) AssignVariable(u"ZARP_IsCancelled", u"FALSE", kSpoolerOrigin);

  NativeThreadSetup setup;
  setup.job = job;
  if (record != nullptr) setup.record = *record;
  setup.engine = &engine_;
  setup.log = &log_;
  setup.state = &state_;
  setup.prompts = &prompts_;
  setup.executors = executors_;
  // Both folders are computed when called, from the variables as they are at that moment; the
  // revision cache folder is created on each call.
  setup.revisionCacheFolder = [] {
    const Text folder = CacheRoot(IsTrue(GetVariable(u"ALLUSERS"))) + GetVariable(u"REVISIONCODE") + u"\\";
    SHCreateDirectoryExW(nullptr, Wide(folder), nullptr);
    return folder;
  };
  setup.sourceFolder = [] { return Slashed(GetVariable(u"DATADIR")); };
  const auto thread = MakeWorker<TNativeThread>(std::move(setup));

  NativeRunOutcome outcome;
  {
    BusyScope busy(engine_);
    ResetProgressText(GetTickCount64());
    if (WaitingDisplay* display = engine_.services.Find<WaitingDisplay>()) {
      thread->SetWakeWindows(static_cast<HWND>(display->PageWindow()), static_cast<HWND>(display->ApplicationWindow()));
    }
    // A thread that cannot start counts as failed, with the generic error text.
    if (!thread->Start()) {
      outcome.runResult = kRunFailed;
      outcome.errorText = u"General setup failure";
    } else {
      // The native thread is told to stop and then waited for, never given
      // up: it holds the undo log, and a rollback must not run while it is
      // still changing the machine.
      WorkerWaitOptions options;
      options.processMessages = !engine_.silent;
      bool stopAsked = false;
      // This always returns false, so the wait never gives up. On the first cancel it sees, it
      // asks the thread to stop, only once, and the wait continues until the thread ends.
      options.cancelRequested = [&] {
        if (!stopAsked && IsTrue(GetVariable(u"ZARP_IsCancelled"))) {
          stopAsked = true;
          Variables().SetItem(u"ZARP_LastActiveTick", Variables().GetItem(u"ZARP_LastDelegateTick"));
          thread->Terminate();
        }
        return false;
      };
      WaitForWorker(*thread, options);
      // The log files are closed only after the thread has ended, since the thread writes to them
      // until then.
      log_.CloseFiles();
      outcome.runResult = thread->RunResult();
      outcome.errorText = thread->ErrorText();
      // A failure reported by the worker overrides whatever run result the thread set.
      if (!thread->Failure().empty()) {
        outcome.runResult = kRunFailed;
        outcome.errorText = u"General setup failure";
      }
    }
  }

  if (IsTrue(GetVariable(u"ZARP_IsCancelled"))) {
    // The cancelled notice is shown only outside rollbacks and silent runs, and not again once
    // ABORTEDONERROR is set.
    if (!rollback && !engine_.silent && !IsTrue(GetVariable(u"ABORTEDONERROR"))) {
      if (WaitingDisplay* display = engine_.services.Find<WaitingDisplay>()) display->ShowSetupCancelled();
    }
    // With ABORTONERROR, the script ends through a false spooler result. Otherwise ABORTEDONERROR
    // records that the cancel was seen, and the script goes on.
    if (IsTrue(GetVariable(u"ABORTONERROR"))) {
      outcome.spoolerResult = false;
    } else {
      AssignVariable(u"ABORTEDONERROR", u"TRUE", kCancelOrigin);
    }
  }
  if (restoreCancel) AssignVariable(u"ZARP_IsCancelled", u"TRUE", kSpoolerOrigin);
  return outcome;
}

}  // namespace quorvex

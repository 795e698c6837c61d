#include "commands/archive_workers.h"

#include <memory>
#include <mutex>

#include "commands/archive_command_rules.h"
#include "media/archive_wrappers.h"
#include "media/entry_list.h"
#include "platform/fs_redirection.h"
#include "platform/wide_text.h"

namespace quorvex {

namespace {

constexpr TextView kSuccess = u"SUCCESS";

// The library's progress callback carries no context. The worker's own
// thread finds its worker through a thread-local pointer. 7-Zip may also
// report from one of its coder threads while the worker's call runs (the
// library calls back under a lock for that reason); such a report goes to
// the worker of the archive call started last. The runner waits for each
// archive command, so that is the call in progress, unless an abandoned
// worker's call still runs beside it: that one answers "stop" from its own
// thread and its coder threads end with it. The registry holds a reference,
// so a report never reaches a worker that has been freed.
thread_local ArchiveWorker* workerOfThisThread = nullptr;

class RunningCallRegistry {
 public:
  void Enter(std::shared_ptr<ArchiveWorker> worker) {
    std::lock_guard<std::mutex> lock(lock_);
    latest_ = std::move(worker);
  }
  // Only the worker registered last leaves: a later call keeps its place.
  void Leave(const ArchiveWorker& worker) {
    std::shared_ptr<ArchiveWorker> leaving;
    std::lock_guard<std::mutex> lock(lock_);
    if (latest_.get() == &worker) leaving = std::move(latest_);
  }
  std::shared_ptr<ArchiveWorker> Latest() {
    std::lock_guard<std::mutex> lock(lock_);
    return latest_;
  }

 private:
  std::mutex lock_;
  std::shared_ptr<ArchiveWorker> latest_;
};

RunningCallRegistry& RunningCall() {
  static RunningCallRegistry registry;
  return registry;
}

// Makes worker the one the progress callback reports for while it lives.
class ReportingScope {
 public:
  explicit ReportingScope(std::shared_ptr<ArchiveWorker> worker) : worker_(*worker) {
    workerOfThisThread = &worker_;
    RunningCall().Enter(std::move(worker));
  }
  ~ReportingScope() {
    RunningCall().Leave(worker_);
    workerOfThisThread = nullptr;
  }
  ReportingScope(const ReportingScope&) = delete;
  ReportingScope& operator=(const ReportingScope&) = delete;

 private:
  ArchiveWorker& worker_;
};

int32_t WINAPI ProgressOfRunningWorker(const wchar_t* itemName, uint64_t done, uint64_t total) {
  if (workerOfThisThread != nullptr) return workerOfThisThread->ReportArchiveProgress(itemName, done, total) ? 1 : 0;
  const std::shared_ptr<ArchiveWorker> worker = RunningCall().Latest();
  if (worker == nullptr) return 1;
  return worker->ReportArchiveProgress(itemName, done, total) ? 1 : 0;
}

}  // namespace

Text ArchiveWorker::ResultText() const {
  if (!Failure().empty()) return Failure();
  return succeeded_ ? Text(kSuccess) : error_;
}

bool ArchiveWorker::ReportArchiveProgress(const wchar_t* itemName, uint64_t done, uint64_t total) {
  const int64_t percent = ArchiveProgressPercent(done, total);
  ReportProgress(ArchiveProgressText(FromWide(itemName), percent, ProgressNamesItem()), 0, 100, percent);
  WakeWaitingThread();
  return !Terminated();
}

void ArchiveWorker::Execute() {
  // The worker's own view of the bitness mode: it reads nothing the script
  // thread owns.
  BitnessView workerView;
  workerView.mode = bitness_;
  const DisableFsRedirection redirection(workerView, true);
  const ReportingScope reporting(std::static_pointer_cast<ArchiveWorker>(shared_from_this()));
  Text error;
  succeeded_ = RunArchiveCall(error);
  error_ = std::move(error);
}

bool TDirectExtractMedia::RunArchiveCall(Text& error) {
  if (testOnly) return ArchiveTest(archive, password, error, nullptr, ProgressOfRunningWorker);
  CreateFolderTree(destination);
  ArchiveExtractOptions options;
  options.progress = ProgressOfRunningWorker;
  options.overwrite = overwrite;
  options.withoutPaths = withoutPaths;
  return ArchiveExtract(archive, password, destination, error, options);
}

bool TDirectCompressMedia::RunArchiveCall(Text& error) {
  return ArchiveCreate(archive, password, switches, ProgressOfRunningWorker, nullptr, entriesWithFolder, plainEntries,
                       error, updateMode, archiveType);
}

bool TDirectDeleteMedia::RunArchiveCall(Text& error) {
  return ArchiveDelete(archive, password, error, nullptr, ProgressOfRunningWorker, entries);
}

bool CreateFolderTree(TextView folder) {
  Text path(folder);
  while (path.size() > 1 && path.back() == u'\\') path.pop_back();
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(Wide(path));
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // The parent first; a root ("C:", "\\server\share", "\\?\C:") exists or
  // cannot be made, and CreateDirectoryW below then fails on its own.
  const Text parent = FolderOfPath(path);
  if (!parent.empty() && parent.size() < path.size()) CreateFolderTree(parent);
  if (CreateDirectoryW(Wide(path), nullptr)) return true;
  const DWORD now = GetFileAttributesW(Wide(path));
  return now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace quorvex

/*
 * Runs the search on the worker: Execute rebuilds the file-system view from the copied bitness
 * mode, and a SearchProgress observer maps folders, files, failures and termination onto the
 * worker.
 */
#include "commands/find_all_files_thread.h"

#include "commands/file_enumeration.h"
#include "engine/workers/progress_report.h"
#include "platform/fs_redirection.h"

namespace quorvex {
namespace {

// The progress of a search: the position counts the folders scanned round a
// 0-100 scale, the text is the file found last.
class SearchProgress final : public EnumerationObserver {
 public:
  SearchProgress(WorkerThread& worker, SearchFailures& failures) : worker_(worker), failures_(failures) {}

  bool StopRequested() override { return worker_.Terminated(); }

  void FolderStarted() override {
    // Wraps through 0 to 100: the 100th folder shows 100, the 101st shows 0 again.
    counter_ = (counter_ + 1) % 101;
    worker_.ReportProgress(kKeepProgressText, 0, 100, counter_);
  }

  void FileFound(TextView path) override { worker_.ReportProgress(path, 0, 100, kKeepProgressPosition); }

  void ReadFailed(TextView folder, uint32_t error) override {
    // Every failure is counted, but only the first folder and code are kept.
    if (failures_.count++ == 0) {
      failures_.firstFolder = Text(folder);
      failures_.firstError = error;
    }
  }

 private:
  WorkerThread& worker_;
  SearchFailures& failures_;
  int64_t counter_ = 0;
};

}  // namespace

TFindAllFilesThread::TFindAllFilesThread(const EngineState& engine, Text pattern, bool recurse, bool folders)
    : bitness_(engine.bitnessView.mode), pattern_(std::move(pattern)), recurse_(recurse), folders_(folders) {}

void TFindAllFilesThread::Execute() {
  BitnessView workerView;
  workerView.mode = bitness_;
  // Built here on the worker's own thread from the copied mode; the lambda holds it by reference,
  // so it lives until EnumerateFiles returns.
  const DisableFsRedirection view(workerView, true);
  SearchProgress progress(*this, failures_);
  files_ = EnumerateFiles(
      pattern_, recurse_, folders_, [&view](TextView path) { return view.Path(path); }, &progress);
}

}  // namespace quorvex

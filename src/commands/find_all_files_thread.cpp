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
  explicit SearchProgress(const WorkerThread& worker) : worker_(worker) {}

  bool StopRequested() override { return worker_.Terminated(); }

  void FolderStarted() override {
    counter_ = (counter_ + 1) % 101;
    ReportWorkerProgress(kKeepProgressText, 0, 100, counter_);
  }

  void FileFound(TextView path) override { ReportWorkerProgress(path, 0, 100, kKeepProgressPosition); }

 private:
  const WorkerThread& worker_;
  int64_t counter_ = 0;
};

}  // namespace

TFindAllFilesThread::TFindAllFilesThread(EngineState& engine, Text pattern, bool recurse, bool folders)
    : engine_(engine), pattern_(std::move(pattern)), recurse_(recurse), folders_(folders) {}

void TFindAllFilesThread::Execute() {
  const DisableFsRedirection view(engine_.bitnessView, true);
  SearchProgress progress(*this);
  files_ = EnumerateFiles(
      pattern_, recurse_, folders_, [&view](TextView path) { return view.Path(path); }, &progress);
}

}  // namespace quorvex

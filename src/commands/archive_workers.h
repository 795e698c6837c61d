// The worker threads of the archive commands: TDirectExtractMedia (extract,
// or test with its test flag set), TDirectCompressMedia and
// TDirectDeleteMedia. Each runs one archive wrapper call on its own thread
// with file-system redirection turned off for that thread as the bitness
// mode asks, reports the library's progress through the reserved progress
// variables, and stops the call once it has been asked to terminate.
//
// The command makes the worker with MakeWorker, fills the input fields before
// Start and reads the outcome after the wait has ended, unless the worker
// was abandoned: then the outcome is never read.
#pragma once

#include <vector>

#include "engine/command_context.h"
#include "engine/workers/worker_thread.h"
#include "platform/text.h"

namespace quorvex {

class ArchiveWorker : public WorkerThread {
 public:
  explicit ArchiveWorker(const EngineState& engine) : bitness_(engine.bitnessView.mode) {}

  // "SUCCESS", the wrapper's error text, or the message of an exception
  // that ended the worker. Read after the worker is done.
  Text ResultText() const;

  // Called by the library's progress callback for this worker's call:
  // reports "<item>, <n>% complete" and wakes the waiting thread; false
  // (stop) once the worker has been asked to terminate.
  bool ReportArchiveProgress(const wchar_t* itemName, uint64_t done, uint64_t total);

 protected:
  // Runs the wrapper call; false with error filled when it failed.
  virtual bool RunArchiveCall(Text& error) = 0;
  // The deletion worker reports the percent alone.
  virtual bool ProgressNamesItem() const { return true; }

 private:
  void Execute() final;

  BitnessMode bitness_;
  bool succeeded_ = false;
  Text error_;
};

class TDirectExtractMedia final : public ArchiveWorker {
 public:
  using ArchiveWorker::ArchiveWorker;

  Text archive;
  Text destination;  // created with its whole tree first
  Text password;
  bool overwrite = false;
  bool withoutPaths = false;  // every file straight into destination
  bool testOnly = false;      // "Test 7Zip Archive": decode and check, write nothing

 private:
  bool RunArchiveCall(Text& error) override;
};

class TDirectCompressMedia final : public ArchiveWorker {
 public:
  using ArchiveWorker::ArchiveWorker;

  Text archive;
  Text password;
  std::vector<Text> entriesWithFolder;
  std::vector<Text> plainEntries;
  int32_t archiveType = 0;
  int32_t updateMode = 0;
  Text switches;

 private:
  bool RunArchiveCall(Text& error) override;
};

class TDirectDeleteMedia final : public ArchiveWorker {
 public:
  using ArchiveWorker::ArchiveWorker;

  Text archive;
  Text password;
  std::vector<Text> entries;

 private:
  bool RunArchiveCall(Text& error) override;
  bool ProgressNamesItem() const override { return false; }
};

// Creates folder and every missing folder above it; whether it exists
// afterwards.
bool CreateFolderTree(TextView folder);

}  // namespace quorvex

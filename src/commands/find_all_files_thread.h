// The worker of "Find All Files": EnumerateFiles on its own thread, in the
// file-system view of the engine's bitness mode, reporting each folder it
// starts and each file it finds, noting the folders it could not list, and
// ending early when asked to stop.
#pragma once

#include <vector>

#include "engine/command_context.h"
#include "engine/workers/worker_thread.h"
#include "platform/text.h"

namespace quorvex {

// Folders a search could not list: how many, and the first of them.
struct SearchFailures {
  int count = 0;
  Text firstFolder;
  uint32_t firstError = 0;
};

class TFindAllFilesThread final : public WorkerThread {
 public:
  // The worker keeps a copy of the engine's bitness mode: an abandoned
  // worker may still run after the script has changed it.
  TFindAllFilesThread(const EngineState& engine, Text pattern, bool recurse, bool folders);

  // The entries found, read on the waiting thread once the worker is done
  // (never after it was abandoned).
  const std::vector<Text>& Files() const { return files_; }
  // The folders that could not be listed, which the list silently lacks.
  const SearchFailures& Failures() const { return failures_; }

 protected:
  void Execute() override;

 private:
  BitnessMode bitness_;
  Text pattern_;
  bool recurse_;
  bool folders_;
  std::vector<Text> files_;
  SearchFailures failures_;
};

}  // namespace quorvex

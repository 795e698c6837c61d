// The worker of "Find All Files": EnumerateFiles on its own thread, in the
// file-system view of the engine's bitness mode, reporting each folder it
// starts and each file it finds, and ending early when asked to stop.
#pragma once

#include <vector>

#include "engine/command_context.h"
#include "engine/workers/worker_thread.h"
#include "platform/text.h"

namespace quorvex {

class TFindAllFilesThread final : public WorkerThread {
 public:
  // The worker reads only the bitness mode of engine, which stays as it is
  // while the script thread waits.
  TFindAllFilesThread(EngineState& engine, Text pattern, bool recurse, bool folders);

  // The entries found, read on the waiting thread once the worker is done.
  const std::vector<Text>& Files() const { return files_; }

 protected:
  void Execute() override;

 private:
  EngineState& engine_;
  Text pattern_;
  bool recurse_;
  bool folders_;
  std::vector<Text> files_;
};

}  // namespace quorvex

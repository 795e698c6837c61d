// TRunApp, the worker of "Run Program": starts the program through the
// shell on its own thread, in the file-system view of the engine's bitness
// mode, and with the wait flag waits for it to end, looking at its
// terminate flag between wait steps so that a cancel by the user ends the
// wait (the program itself keeps running, as a program started by the user
// would).
#pragma once

#include <cstdint>

#include "engine/command_context.h"
#include "engine/workers/worker_thread.h"
#include "platform/text.h"

namespace quorvex {

// The exit code of a program that could not be started.
inline constexpr int64_t kProgramNotStarted = -1;
// The exit code of a program whose wait the user cancelled.
inline constexpr int64_t kProgramCancelled = -314;

class TRunApp final : public WorkerThread {
 public:
  TRunApp(const EngineState& engine, Text program, Text arguments, bool hidden, bool wait);

  // The process's exit code (259 while a program not waited for still runs),
  // or kProgramNotStarted. Read after the worker is done.
  int64_t ExitCode() const { return exitCode_; }
  // The system's code when the program could not be started.
  uint32_t StartError() const { return startError_; }

 protected:
  void Execute() override;

 private:
  BitnessMode bitness_;
  Text program_;
  Text arguments_;
  bool hidden_;
  bool wait_;
  int64_t exitCode_ = kProgramNotStarted;
  uint32_t startError_ = 0;
};

// The folder part of a program path with a trailing backslash; "" when the
// path names no folder.
Text ProgramFolder(TextView program);

}  // namespace quorvex

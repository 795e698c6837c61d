// TNativeThread: the native engine's worker. One thread runs one spooler
// call: a single record (immediate mode), the whole action plan
// ("DELAYEDINSTALL"), or a replay of the undo log ("UNINSTALL",
// "ROLLBACK"). It is the executors' host: the common frame of every action
// (its log lines, its bitness mode's registry view and file-system
// redirection), NativeProgress, the error and overwrite processors with
// their prompts on the user-interface thread, and the write-ahead undo log.
//
// The thread changes the machine while the script thread waits for it; it
// learns of a cancel only through its terminate flag, which NativeProgress
// reports as false.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/command_context.h"
#include "engine/workers/worker_thread.h"
#include "native/action_executor.h"
#include "native/action_plan.h"
#include "native/native_log.h"
#include "native/native_prompts.h"
#include "native/undo_replay.h"
#include "platform/fs_redirection.h"

namespace quorvex {

// Where the thread finds the executors: by default the engine's own
// (native_machine_executors_windows.h); tests pass their own. An empty
// function means none is built: an action then fails with a clear error,
// an undo element is reported and passed over.
struct NativeExecutors {
  std::function<const ActionExecutor*(TextView command)> findAction;
  std::function<UndoStepResult(ExecutorHost&, const UndoElement&, bool runCompleted)> undo;
};

// What lasts from one thread run to the next, owned by the apply service.
struct NativeRunState {
  // The progress maximum: the payload size at start-up, the planned weight
  // during a delayed run, the sum of the undo weights during a replay.
  uint64_t progressMaximum = 0;
  bool rebootNeeded = false;
};

// What the thread asks the user, on the user-interface thread.
class NativePrompts {
 public:
  virtual ~NativePrompts() = default;
  virtual PromptButton AskError(TextView text) = 0;
  virtual PromptButton AskOverwrite(TextView text) = 0;
};

// Recover takes back the runs of a process that was killed or crashed
// before its run ended (the log holds their start and no end).
enum class NativeJob { Record, DelayedInstall, Uninstall, Rollback, Recover };

struct NativeThreadSetup {
  NativeJob job = NativeJob::Record;
  ActionRecord record;  // for NativeJob::Record
  EngineState* engine = nullptr;
  TNativeLog* log = nullptr;
  NativeRunState* state = nullptr;
  NativePrompts* prompts = nullptr;
  NativeExecutors executors;
  // The engine cache folder of the revision and the payload folder.
  std::function<Text()> revisionCacheFolder;
  std::function<Text()> sourceFolder;
};

class TNativeThread final : public WorkerThread, private ExecutorHost, private UndoReplayHost {
 public:
  explicit TNativeThread(NativeThreadSetup setup);

  // Read once the thread has finished.
  int RunResult() const { return runResult_; }
  const Text& ErrorText() const { return errorText_; }

 protected:
  void Execute() override;

 private:
  void RunRecord();
  void RunDelayedInstall();
  void RunReplay(NativeJob job);
  // Runs body; an unexpected failure inside it makes the run result -1
  // with its reason as the error text. False when body failed so.
  bool RunGuarded(const std::function<void()>& body);
  bool ExecuteAction(TextView command, const std::vector<Text>& fields, BitnessMode bitness);

  // ExecutorHost
  EngineState& Engine() override { return engine_; }
  BitnessMode Bitness() const override { return engine_.bitnessView.mode; }
  bool NativeProgress(TextView text, uint64_t units) override;
  bool CountsCopiedBytes() const override { return delayed_ || byteProgress_; }
  void SetByteProgress(bool on) override { byteProgress_ = on; }
  void BackUpProgress() override;
  void RestoreProgressBackup() override;
  ErrorAnswer NativeErrorProcessor(TextView message, uint32_t errorCode) override;
  OverwriteAnswer NativeOverwriteProcessor(TextView source, TextView target) override;
  bool LogUndo(UndoAction action) override;
  void UnlogLast() override;
  bool LogUndoBatch(const std::vector<UndoAction>& actions) override;
  bool UnlogLastDurably(size_t count) override;
  void WriteLogLine(TextView line) override;
  bool ExecuteNested(TextView command, const std::vector<Text>& fields) override;
  void SetRebootNeeded() override { state_.rebootNeeded = true; }
  Text RevisionCacheFolder() override { return setup_.revisionCacheFolder ? setup_.revisionCacheFolder() : Text(); }
  Text SourceFolder() override { return setup_.sourceFolder ? setup_.sourceFolder() : Text(); }

  // UndoReplayHost
  void BeginReplay(uint64_t progressMaximum) override;
  void EndReplay() override;
  UndoStepResult Undo(const UndoElement& element, bool runCompleted) override;

  // Runs ask on the user-interface thread; Cancel when the wait has given
  // the thread up.
  PromptButton Ask(const std::function<PromptButton()>& ask);
  // The path to open for path in the frame's view (the 32-bit folders in
  // "Win32" mode on the 64-bit build).
  Text MachinePath(TextView path) const;

  NativeThreadSetup setup_;
  EngineState& engine_;
  TNativeLog& log_;
  NativeRunState& state_;
  bool delayed_ = false;
  bool byteProgress_ = false;
  bool rollingBack_ = false;
  int runResult_ = 1;
  Text errorText_;
  const DisableFsRedirection* redirection_ = nullptr;  // the innermost frame's

  // Saved by BeginReplay for EndReplay.
  struct SavedReplayState {
    Text progress;
    BitnessMode bitness;
    uint64_t progressMaximum;
  };
  std::optional<SavedReplayState> replaySaved_;
};

}  // namespace quorvex

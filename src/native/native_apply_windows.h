// The NativeApply service of the Windows engine: NativeSpooler's thread
// runs (one record, the whole plan, uninstall, rollback) with the wait for
// them and the cancellation rules, LocateSources, and the flags that last
// for the whole run (completion, reboot). It is also the engine's
// CancelRollback: a command that ends the script after a cancel rolls back
// through it.
#pragma once

#include "engine/command_context.h"
#include "engine/script/script_image.h"
#include "engine/workers/cancel_rules.h"
#include "native/native_apply_services.h"
#include "native/native_log.h"
#include "native/native_thread_windows.h"

namespace quorvex {

// The prompts as the user sees them: the five-button dialog, owned by the
// page on screen (none until the wizard shows one).
class DialogPrompts final : public NativePrompts {
 public:
  explicit DialogPrompts(EngineState& engine) : engine_(engine) {}
  PromptButton AskError(TextView text) override;
  PromptButton AskOverwrite(TextView text) override;

 private:
  EngineState& engine_;
};

class WindowsNativeApply final : public NativeApply, public CancelRollback {
 public:
  // prompts: the dialogs by default; tests may answer from a table.
  WindowsNativeApply(EngineState& engine, const ScriptImage& image, TNativeLog& log, NativeExecutors executors,
                     NativePrompts* prompts = nullptr);

  bool LocateSources() override;
  bool RunImmediately(const ActionRecord& record) override;
  bool RollbackEnabled() override;
  void Rollback() override;
  NativeRunOutcome Run(NativeRun run) override;
  bool RebootNeeded() override { return state_.rebootNeeded; }
  void CompleteInstallation() override;
  void RemoveNativeLog(TextView base, bool withItsFolder) override;

  void RollbackIfEnabled() override;

  // The script has ended without taking back its changes: a run still open
  // in the log (immediate actions without a closing "Apply Changes") is
  // marked as ended, so that the next process does not take it for the run
  // of a killed process and roll it back.
  void EndOfScript();

  // The progress maximum between runs (the payload size).
  uint64_t ProgressMaximum() const { return state_.progressMaximum; }

 private:
  NativeRunOutcome Spool(NativeJob job, const ActionRecord* record);
  // Before this process first changes the machine: runs of a process that
  // was killed before its run ended are taken back.
  void RecoverInterruptedRunsOnce();

  EngineState& engine_;
  const ScriptImage& image_;
  TNativeLog& log_;
  NativeExecutors executors_;
  DialogPrompts dialogPrompts_;
  NativePrompts& prompts_;
  NativeRunState state_;
  bool installationCompleted_ = false;
  bool recoveryDone_ = false;
};

}  // namespace quorvex

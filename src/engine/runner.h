// The script runner: checks the script once, gives the reserved and
// predefined variables their values, then walks the lines. Control-flow
// commands move the program counter; every other line is dispatched by its
// exact command name through the command table. One short loop does it all:
// fetch, per-line prologue, dispatch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/command_context.h"
#include "engine/command_table.h"
#include "engine/runner_host.h"
#include "engine/runner_state.h"
#include "engine/script/script_image.h"
#include "platform/text.h"

namespace quorvex {

// The exit code of a run that a runtime error ended, unless the script had
// chosen another: the code of an error that escapes the run.
inline constexpr int32_t kRuntimeErrorExitCode = 11;

struct RunOutcome {
  RunEnd end = RunEnd::Completed;
  int32_t exitCode = 0;
};

class ScriptRunner {
 public:
  ScriptRunner(const ScriptImage& image, CommandTable table, RunnerHost& host, EngineState& engine);
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Runs the script; setupDatabasePath is published as MSIFILE. A
  // CompileCheckFailed outcome asks the caller to end the process at once
  // with its exit code.
  RunOutcome Run(TextView setupDatabasePath);

  const RunnerState& State() const { return state_; }

  // The work every line pays before it runs (message pump, variable
  // refreshes, cache override, date and time, language, cache paths).
  // Public for the benchmark that measures its share.
  void RunLinePrologue();

 private:
  // What the runner needs to know of a line, worked out once per run: the
  // image never changes while it runs.
  struct LineInfo {
    const CommandRow* row = nullptr;
    BlockRole scan = BlockRole::None;  // from the row
    bool commentedOut = false;
    bool passedOver = false;  // commented out or "Ignore": the advance steps over it
    bool plugin = false;
    int32_t includeDepth = 0;
  };

  // runner.cpp
  void PrepareLines();
  void MainLoop();
  bool Advance();
  void Dispatch(size_t line);
  void ReportCommandNotBuilt(const CommandContext& context);
  void ReportRuntimeError(TextView errorMessage);
  RunOutcome ExitScript(RunEnd end);

  // runner_initialisation.cpp
  bool Initialise(TextView setupDatabasePath, RunOutcome& early);
  void CreateReservedVariables();
  void FillLabelTable();
  void SetPredefinedVariables(const SystemValues& system, TextView setupDatabasePath);
  void MarkCommandHeaders();
  void InjectCommandLine();

  // runner_prologue.cpp
  void ReadVariable(TextView name, Text& into);
  void RestoreVariable(TextView name, const Text& value);
  void BootStrap();
  void ApplyCacheOverride(const Text& folder);
  void RefreshClockTexts();
  void MirrorCancelState();
  void ForwardProgress();
  void ApplyPendingSkips();
  void TransitIncludeLevel();

  // runner_block_scan.cpp
  void SkipConditional(bool stopAtElse);
  size_t SeekForward(BlockRole closer);
  size_t SeekBackward(BlockRole opener);
  void CountScannedLine();

  // runner_control_flow.cpp
  void RunControlFlow(ControlFlow flow, CommandContext& context);
  void RunIf(CommandContext& context);
  void RunElseIf(CommandContext& context);
  void RunEndStatement();
  void RunWhile(CommandContext& context);
  void RunUntil(CommandContext& context);
  void RunForEach(CommandContext& context);
  void RunBreak();
  void RunContinue();
  void RunGoToLabel(CommandContext& context);
  void RunReturnFromInclude(CommandContext& context);
  void RunEvaluateExpression(CommandContext& context);
  void JumpBackTo(BlockRole opener);
  void LeaveAfter(BlockRole closer);

  const ScriptImage& image_;
  CommandTable table_;
  RunnerHost& host_;
  EngineState& engine_;
  RunnerState state_;
  std::vector<LineInfo> lines_;
  bool singleInstance_ = false;
  bool runtimeError_ = false;

  // Prologue memory: what was last applied, so unchanged values cost a read.
  uint64_t lastPump_ = 0;
  uint32_t scannedLines_ = 0;
  Text scratch_;
  Text logPath_;
  Text title_;
  bool logo_ = false;
  Text lastCacheOverride_;
  Text lastLanguage_;
  uint64_t lastClockTick_ = 0;
  ClockReading clock_{};
  Text dateText_, timeText_;
  Text progressText_;
  int32_t progressValue_ = 0;
};

}  // namespace quorvex

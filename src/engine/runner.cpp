#include "engine/runner.h"

#include <exception>

#include "engine/engine_error.h"
#include "engine/runtime_error_message.h"

namespace quorvex {
namespace {

// Publishes the runner state to handlers for the length of a run.
class PublishedRunner {
 public:
  PublishedRunner(EngineState& engine, RunnerState& state) : engine_(engine) { engine_.runner = &state; }
  ~PublishedRunner() { engine_.runner = nullptr; }
  PublishedRunner(const PublishedRunner&) = delete;
  PublishedRunner& operator=(const PublishedRunner&) = delete;

 private:
  EngineState& engine_;
};

}  // namespace

ScriptRunner::ScriptRunner(const ScriptImage& image, CommandTable table, RunnerHost& host, EngineState& engine)
    : image_(image), table_(table), host_(host), engine_(engine) {
  PrepareLines();
}

RunOutcome ScriptRunner::Run(TextView setupDatabasePath) {
  PublishedRunner published(engine_, state_);
  RunOutcome early;
  if (!Initialise(setupDatabasePath, early)) return early;
  MainLoop();
  return ExitScript(RunEnd::Completed);
}

void ScriptRunner::PrepareLines() {
  static constexpr struct {
    TextView command;
    ScanKind kind;
  } kScanKinds[] = {
      {u"If", ScanKind::If},         {u"Wizard Loop", ScanKind::WizardLoop}, {u"Else", ScanKind::Else},
      {u"Else If", ScanKind::ElseIf}, {u"End", ScanKind::End},               {u"While", ScanKind::While},
      {u"Wend", ScanKind::Wend},     {u"Repeat", ScanKind::Repeat},         {u"Until", ScanKind::Until},
      {u"For Each", ScanKind::ForEach}, {u"Next", ScanKind::Next},
  };
  lines_.resize(image_.LineCount());
  for (size_t line = 0; line < lines_.size(); ++line) {
    const Text& command = image_.Commands[line];
    LineInfo& info = lines_[line];
    info.row = FindCommand(table_, command);
    for (const auto& entry : kScanKinds) {
      if (entry.command == command) info.scan = entry.kind;
    }
    info.commentedOut = image_.IsCommentedOut(line);
    info.passedOver = info.commentedOut || command == u"Ignore";
    for (const Text& plugin : image_.PluginCommands.Items()) {
      if (plugin == command) info.plugin = true;  // command names match exactly
    }
    info.includeDepth = IncludeInfoOf(image_, line).depth;
  }
}

// Fetch, prologue, dispatch. Control-flow steps and handlers move the
// program counter; the loop itself only advances it.
void ScriptRunner::MainLoop() {
  try {
    while (state_.programCounter < lines_.size() && !state_.endRequested) {
      RunLinePrologue();
      ApplyPendingSkips();
      TransitIncludeLevel();
      if (!Advance()) break;
      const size_t line = state_.programCounter - 1;
      if (lines_[line].commentedOut) continue;
      MirrorCancelState();
      ForwardProgress();
      Dispatch(line);
    }
  } catch (const EEngineError& error) {
    ReportRuntimeError(error.Message());
  } catch (const std::exception& error) {
    ReportRuntimeError(Utf8ToText(error.what()));
  }
}

// Moves to the next line to run; false when the program counter has passed
// the last line.
bool ScriptRunner::Advance() {
  if (state_.block.inWizard && host_.AdvanceInWizard(state_)) {
    return state_.programCounter <= lines_.size() && state_.programCounter > 0;
  }
  size_t& counter = state_.programCounter;
  ++counter;
  while (counter < lines_.size() && lines_[counter - 1].passedOver) ++counter;
  return counter <= lines_.size();
}

void ScriptRunner::Dispatch(size_t line) {
  const LineInfo& info = lines_[line];
  CommandContext context{image_, line, image_.Commands[line], image_.LineKeys[line], engine_};
  if (info.plugin) {
    host_.RunPluginCommand(context);
  } else if (info.row == nullptr) {
    return;
  } else if (info.row->flow != ControlFlow::None) {
    RunControlFlow(info.row->flow, context);
  } else if (info.row->handler != nullptr) {
    info.row->handler(context);
  }
}

void ScriptRunner::ReportRuntimeError(TextView errorMessage) {
  state_.EndRun();
  runtimeError_ = true;
  // A run that a script error cut short must not look like success to a
  // silent deployment; a code the script chose stays.
  if (state_.exitCode == 0) state_.exitCode = kRuntimeErrorExitCode;
  if (engine_.silent || lines_.empty()) return;
  const size_t counter = state_.programCounter;
  const size_t line = counter == 0 ? 0 : (counter > lines_.size() ? lines_.size() : counter) - 1;
  host_.ShowRuntimeError(RuntimeErrorMessage(host_.EngineMessage(kRuntimeErrorHeading),
                                             SourcePositionOf(image_, line), errorMessage));
}

RunOutcome ScriptRunner::ExitScript(RunEnd end) {
  if (runtimeError_) end = RunEnd::RuntimeError;
  host_.WriteLogLine(u"    </zarp>");
  host_.WriteLogLine(u"    <ExitScript>");
  host_.ExitScript(singleInstance_);
  host_.WriteLogLine(u"    </ExitScript>");
  host_.AfterExitScript(state_.exitCode);
  return RunOutcome{end, state_.exitCode};
}

}  // namespace quorvex

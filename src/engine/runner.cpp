#include "engine/runner.h"

#include <exception>

#include "engine/engine_error.h"
#include "engine/runner_services.h"
#include "engine/runtime_error_message.h"
#include "engine/variables.h"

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
  lines_.resize(image_.LineCount());
  for (size_t line = 0; line < lines_.size(); ++line) {
    const Text& command = image_.Commands[line];
    LineInfo& info = lines_[line];
    info.row = FindCommand(table_, command);
    if (info.row != nullptr) info.scan = info.row->block;
    info.commentedOut = image_.IsCommentedOut(line);
    info.passedOver = info.commentedOut || (info.row != nullptr && info.row->passedOver);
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
  WizardSteps* wizard = state_.block.inWizard ? engine_.services.Find<WizardSteps>() : nullptr;
  if (wizard != nullptr && wizard->AdvanceInWizard(state_)) {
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
    return;  // a name the table does not know does nothing
  } else if (info.row->flow != ControlFlow::None) {
    RunControlFlow(info.row->flow, context);
  } else if (info.row->handler != nullptr) {
    info.row->handler(context);
  } else if (!info.row->IsBuilt()) {
    ReportCommandNotBuilt(context);
  }
}

// A command this engine does not run yet never passes in silence: the
// execution log names it, LASTERROR says so, and a script that aborts on
// errors (ABORTONERROR, "TRUE" unless the script changed it) ends with a
// runtime error, so a silent deployment cannot read an installation that did
// nothing as a success.
void ScriptRunner::ReportCommandNotBuilt(const CommandContext& context) {
  const Text message = CommandNotAvailableMessage(context.command);
  host_.WriteLogLine(CommandTraceLine(context.command, u"not available in this build"));
  if (IsTrue(GetVariable(u"ABORTONERROR"))) throw EEngineError(message);
  AssignVariable(u"LASTERROR", message, Text(context.command) + u" Action");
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

// The commands the runner carries out itself: conditionals, loops, labels,
// leaving an include script, "Evaluate Expression" and the ending commands.
#include "engine/conditions.h"
#include "engine/engine_error.h"
#include "engine/expression.h"
#include "engine/runner.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

Text NameOf(TextView text) {
  Text name = VariableNameOf(text);
  return name.empty() ? Text(text) : name;
}

Text OriginOf(const CommandContext& context) { return Text(context.command) + u" Action"; }

}  // namespace

void ScriptRunner::RunControlFlow(ControlFlow flow, CommandContext& context) {
  switch (flow) {
    case ControlFlow::None:
      return;
    case ControlFlow::ReturnFromInclude:
      return RunReturnFromInclude(context);
    case ControlFlow::GoToLabel:
      return RunGoToLabel(context);
    case ControlFlow::End:
      return RunEndStatement();
    case ControlFlow::Else:
      state_.block.skipToEnd = true;
      return;
    case ControlFlow::ElseIf:
      return RunElseIf(context);
    case ControlFlow::If:
      return RunIf(context);
    case ControlFlow::While:
      return RunWhile(context);
    case ControlFlow::Until:
      return RunUntil(context);
    case ControlFlow::Wend:
      return JumpBackTo(BlockRole::While);
    case ControlFlow::Repeat:
      if (!state_.loopReentry) state_.block.loops.push_back({LoopKind::Repeat, state_.block.conditionalDepth});
      state_.loopReentry = false;
      return;
    case ControlFlow::ForEach:
      return RunForEach(context);
    case ControlFlow::Next:
      return JumpBackTo(BlockRole::ForEach);
    case ControlFlow::Break:
      return RunBreak();
    case ControlFlow::Continue:
      return RunContinue();
    case ControlFlow::EvaluateExpression:
      return RunEvaluateExpression(context);
    case ControlFlow::TerminateInstall:
      state_.EndRun();
      return;
    case ControlFlow::TerminateWithExitCode: {
      int32_t code = 0;
      if (!ParseInt32(ExpandVariables(context.Parameter(1)), code)) code = 0;
      state_.exitCode = code;
      state_.EndRun();
      return;
    }
  }
}

// Every "If" counts once in the conditional depth until its "End", whichever
// branch runs, so that exactly one branch of a chain runs at every level.
void ScriptRunner::RunIf(CommandContext& context) {
  ++state_.block.conditionalDepth;
  if (!EvaluateCondition(context)) state_.block.skipToElse = true;
}

// Reached by a skip after a false branch, "Else If" is a condition of the
// open "If"; reached by running on from a branch that ran, it ends that
// branch.
void ScriptRunner::RunElseIf(CommandContext& context) {
  BlockState& block = state_.block;
  if (state_.evaluateElseIf) {
    state_.evaluateElseIf = false;
    if (!EvaluateCondition(context)) block.skipToElse = true;
    return;
  }
  if (block.conditionalDepth > 0 && !block.justLeftWizard) block.skipToEnd = true;
}

void ScriptRunner::RunEndStatement() {
  BlockState& block = state_.block;
  if (block.endReached) {
    --block.conditionalDepth;
    block.endReached = false;
  } else if (block.conditionalDepth > 0 && !block.justLeftWizard) {
    --block.conditionalDepth;
  }
  block.justLeftWizard = false;
}

void ScriptRunner::RunWhile(CommandContext& context) {
  const bool reentry = state_.loopReentry;
  state_.loopReentry = false;
  if (EvaluateCondition(context)) {
    if (!reentry) state_.block.loops.push_back({LoopKind::While, state_.block.conditionalDepth});
    return;
  }
  if (reentry && !state_.block.loops.empty()) state_.block.loops.pop_back();
  LeaveAfter(BlockRole::Wend);
}

void ScriptRunner::RunUntil(CommandContext& context) {
  if (!EvaluateCondition(context)) {
    JumpBackTo(BlockRole::Repeat);
    return;
  }
  if (!state_.block.loops.empty()) state_.block.loops.pop_back();
}

void ScriptRunner::RunForEach(CommandContext& context) {
  state_.loopReentry = false;
  BlockState& block = state_.block;
  const Text variable = UpperText(NameOf(context.Parameter(1)));
  ForEachFrame* frame = nullptr;
  for (ForEachFrame& candidate : block.forEach) {
    if (candidate.variable == variable) frame = &candidate;
  }
  if (frame == nullptr) {
    block.loops.push_back({LoopKind::ForEach, block.conditionalDepth});
    block.forEach.push_back(
        ForEachFrame{variable, ExpandVariables(context.Parameter(3)), ExpandVariables(context.Parameter(2))});
    frame = &block.forEach.back();
  }

  // Leading delimiters go first, so consecutive delimiters give no empty
  // item; an empty item ends the loop.
  Text& remaining = frame->remaining;
  const Text& delimiter = frame->delimiter;
  size_t start = 0;
  if (!delimiter.empty()) {
    while (TextView(remaining).substr(start).starts_with(delimiter)) start += delimiter.size();
  }
  Text item;
  const size_t end = delimiter.empty() ? Text::npos : remaining.find(delimiter, start);
  if (end == Text::npos) {
    item = remaining.substr(start);
    remaining = delimiter;
  } else {
    item = remaining.substr(start, end - start);
    remaining.erase(0, end);
  }

  if (item.empty()) {
    // Only the innermost loop's state goes: this frame is the last one.
    block.forEach.erase(block.forEach.begin() + (frame - block.forEach.data()));
    if (!block.loops.empty()) block.loops.pop_back();
    DeleteVariable(variable);
    LeaveAfter(BlockRole::Next);
    return;
  }
  AssignVariable(variable, item, u"For Each Action");
}

void ScriptRunner::RunBreak() {
  BlockState& block = state_.block;
  if (block.loops.empty()) return;
  const LoopFrame loop = block.loops.back();
  static constexpr BlockRole kClosers[] = {BlockRole::Wend, BlockRole::Until, BlockRole::Next};
  LeaveAfter(kClosers[static_cast<size_t>(loop.kind)]);
  if (loop.kind == LoopKind::ForEach && !block.forEach.empty()) {
    DeleteVariable(block.forEach.back().variable);
    block.forEach.pop_back();
  }
  block.loops.pop_back();
  block.conditionalDepth = loop.conditionalDepth;
}

void ScriptRunner::RunContinue() {
  BlockState& block = state_.block;
  if (block.loops.empty()) return;
  const LoopFrame loop = block.loops.back();
  static constexpr BlockRole kOpeners[] = {BlockRole::While, BlockRole::Repeat, BlockRole::ForEach};
  JumpBackTo(kOpeners[static_cast<size_t>(loop.kind)]);
  block.conditionalDepth = loop.conditionalDepth;
}

// Seeks back so that the opener runs next, for a further pass.
void ScriptRunner::JumpBackTo(BlockRole opener) {
  const size_t line = SeekBackward(opener);
  if (line == TextView::npos) throw EEngineError("A loop closer has no matching opener");
  state_.programCounter = line;
  state_.loopReentry = true;
}

// Seeks forward so that the line after the closer runs next.
void ScriptRunner::LeaveAfter(BlockRole closer) {
  const size_t line = SeekForward(closer);
  if (line == TextView::npos) throw EEngineError("A loop has no matching closer");
  state_.programCounter = line + 1;
}

// Labels are outside every block, so a jump leaves all conditionals; the
// loop entries and For Each state stay as they are.
void ScriptRunner::RunGoToLabel(CommandContext& context) {
  const Text name = UpperText(context.Parameter(1));
  const int index = state_.labelNames.IndexOf(name);
  if (index < 0) throw EEngineError(u"LABEL undefined: " + name);
  state_.programCounter = state_.labelLines[static_cast<size_t>(index)];
  BlockState& block = state_.block;
  block.conditionalDepth = 0;
  block.skipToElse = block.skipToEnd = block.endReached = false;
  block.inWizard = block.justLeftWizard = false;
  state_.evaluateElseIf = false;
  state_.loopReentry = false;
}

// Leaves an inlined include script: the caller's next line runs next, and
// the caller's return variable receives parameter 1.
void ScriptRunner::RunReturnFromInclude(CommandContext& context) {
  const IncludeInfo include = IncludeInfoOf(image_, context.lineIndex);
  if (include.depth == 0) return;
  size_t line = context.lineIndex + 1;
  while (line < lines_.size() && lines_[line].includeDepth >= include.depth) ++line;
  state_.programCounter = line;
  if (include.returnVariable.empty()) return;
  const Text origin = OriginOf(context);
  if (!VariableExists(include.returnVariable)) SetVariable(include.returnVariable, u"", origin);
  AssignVariable(include.returnVariable, ExpandVariables(context.Parameter(1)), origin);
}

void ScriptRunner::RunEvaluateExpression(CommandContext& context) {
  const Text name = NameOf(context.Parameter(2));
  const Text origin = OriginOf(context);
  if (!VariableExists(name)) SetVariable(name, u"", origin);
  AssignVariable(name, EvaluateExpression(ExpandVariablesQuoted(context.Parameter(1))), origin);
}

}  // namespace quorvex

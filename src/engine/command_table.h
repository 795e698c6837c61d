// The rows of the dispatch table: everything the engine knows about one
// command, in one place. The runner dispatches by a row's handler or
// control-flow step and moves over blocks by its block role; the compile
// check declares and checks its result variables; a row that is not built
// yet says so when a script runs it.
//
// The table itself binds the handlers of every command family, so it lives
// above all of them (src/bootstrap/command_table.cpp); the engine only reads
// rows.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/command_context.h"
#include "platform/text.h"

namespace quorvex {

// The steps the runner performs itself because they move the program counter
// or end the run.
enum class ControlFlow : uint8_t {
  None,
  ReturnFromInclude,
  GoToLabel,
  End,
  Else,
  ElseIf,
  If,
  While,
  Until,
  Wend,
  Repeat,
  ForEach,
  Next,
  Break,
  Continue,
  EvaluateExpression,
  TerminateInstall,
  TerminateWithExitCode,
};

// What a command is, for the reader of a script and for the runner's rules.
enum class CommandKind : uint8_t {
  Immediate,       // acts on variables or the machine when the line runs
  RecordedAction,  // an installation command: recorded, applied by "Apply Changes"
  ControlFlow,     // moves the program counter (run by the runner itself)
  Wizard,          // shows or steps through wizard pages
  Annotation,      // does nothing by design ("Comment", "Label", ...)
};

// The part a line plays in the block structure that the runner's skips and
// seeks and the compile check count.
enum class BlockRole : uint8_t {
  None,
  If,          // opens a conditional
  WizardLoop,  // opens a level that "End" closes, without the conditional checks
  Else,
  ElseIf,
  End,
  While,
  Wend,
  Repeat,
  Until,
  ForEach,
  Next,
  Label,
};

// A parameter that names the variable a command writes. The compile check
// declares it before the run; a required one must not be empty. Conditional
// ones are required only in some uses of the command, which the compile
// check knows.
enum class ResultRule : uint8_t { Optional, Required, Conditional };
struct ResultParameter {
  uint8_t number = 0;  // 0: no result parameter
  ResultRule rule = ResultRule::Optional;
};

struct CommandRow {
  TextView name;
  CommandKind kind = CommandKind::Immediate;
  CommandHandler handler = nullptr;
  ControlFlow flow = ControlFlow::None;
  BlockRole block = BlockRole::None;
  std::array<ResultParameter, 2> results{};
  // "Ignore": the runner's advance steps over the line without running it.
  bool passedOver = false;

  // Whether this build runs the command: it has a handler, is a step of the
  // runner, or does nothing by design.
  bool IsBuilt() const {
    return handler != nullptr || flow != ControlFlow::None || kind == CommandKind::Annotation;
  }
};

using CommandTable = std::span<const CommandRow>;

// The first row whose name equals command exactly (case-sensitive), or null.
const CommandRow* FindCommand(CommandTable table, TextView command);

// The message of a line whose command is not built in this engine.
Text CommandNotAvailableMessage(TextView command);

}  // namespace quorvex

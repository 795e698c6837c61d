// The dispatch table: every command name the runner recognises, in the order
// in which it tests them (first match wins), with its handler. The
// control-flow commands are run by the runner itself (their row names the
// control-flow step instead of a handler); a row without either does nothing,
// like a name that is not in the table at all.
#pragma once

#include <cstdint>
#include <span>

#include "engine/command_context.h"
#include "engine/text.h"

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

struct CommandRow {
  TextView name;
  CommandHandler handler = nullptr;
  ControlFlow flow = ControlFlow::None;
};

using CommandTable = std::span<const CommandRow>;

// The engine's table.
CommandTable StandardCommandTable();

// The first row whose name equals command exactly (case-sensitive), or null.
const CommandRow* FindCommand(CommandTable table, TextView command);

}  // namespace quorvex

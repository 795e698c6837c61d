// The compile check run once before a script starts: it declares every
// variable the script can touch (so that the checks can tell defined names
// from undefined ones) and checks the block structure, labels, result
// variables and the parameters that must not be empty. The first violation
// ends the check. Lines flagged "C" are ignored.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/command_table.h"
#include "engine/script/script_image.h"
#include "platform/text.h"

namespace quorvex {

inline constexpr TextView kCompiledSuccessfully = u"Script compiled successfully";

struct CompileCheckResult {
  bool succeeded = true;
  // The zero-based index of the failing line; the line count when the fault
  // shows only at the end of the script.
  size_t line = 0;
  Text message{kCompiledSuccessfully};
  // Per line: "FALSE" for an installation command (not yet executed),
  // "SKIP" for every other line.
  std::vector<Text> actionStates;
};

// Declares the variables in the process-wide store (origin "Compilation")
// and checks the script; what it knows of each command comes from its row
// in table.
CompileCheckResult CompileScript(const ScriptImage& image, CommandTable table);

// The command names the check singles out (every one must have a row).
std::vector<TextView> CompileCheckCommandNames();

}  // namespace quorvex

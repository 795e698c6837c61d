// The compile check run once before a script starts: it declares every
// variable the script can touch (so that the checks can tell defined names
// from undefined ones) and checks the block structure, labels, result
// variables and the parameters that must not be empty. The first violation
// ends the check. Lines flagged "C" are ignored.
#pragma once

#include <cstddef>
#include <vector>

#include "bootstrap/script_image.h"
#include "engine/text.h"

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
// and checks the script.
CompileCheckResult CompileScript(const ScriptImage& image);

// Whether command is an installation command that is recorded as an action.
bool IsRecordedActionCommand(TextView command);

}  // namespace quorvex

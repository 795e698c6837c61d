// "Mathematics": 64-bit integer arithmetic, character codes and the engine's
// random numbers.
#pragma once

#include <optional>

#include "engine/command_context.h"

namespace quorvex {

void RunMathematics(CommandContext& context);

// The result of operation on the expanded operands; nothing when the
// operation fails (an operand that is not a number, division or modulo by
// zero, an empty text for the character code, an unknown operation).
std::optional<Text> Calculate(int64_t operation, TextView first, TextView second, RandomState& random);

}  // namespace quorvex

// The conditions of "If", "Else If", "While" and "Until": parameter 1 names a
// variable (NAME or $NAME$), parameter 2 is the operator code, parameter 3
// the comparison text, parameter 4 negates the result.
#pragma once

#include <array>
#include <cstdint>

#include "engine/command_context.h"
#include "platform/text.h"

namespace quorvex {

// The condition of the line the context names.
bool EvaluateCondition(const CommandContext& context);

// Compares two operand values with an operator code other than "5": both
// decimal 32-bit integers compare as numbers, anything else as text
// (operator "6" always compares versions). An unknown code is false.
bool CompareOperands(TextView left, TextView operatorCode, TextView right);

// A version text split into four numbers: missing parts are 0, and so is a
// last part that is not a number; a part before a "." that is not a number
// throws EConvertError.
using VersionParts = std::array<int32_t, 4>;
VersionParts ParseVersion(TextView version);
// True only when left is strictly the greater version.
bool VersionIsGreater(TextView left, TextView right);

}  // namespace quorvex

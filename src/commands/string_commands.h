// Commands that compute text in variables: "Parse String", "Replace String",
// "Convert Case".
#pragma once

#include "engine/command_context.h"

namespace quorvex {

void RunParseString(CommandContext& context);
void RunReplaceString(CommandContext& context);
void RunConvertCase(CommandContext& context);

// "Parse String" modes.
enum class ParseMode : int32_t { FirstOccurrence = 0, LastOccurrence = 1, CountFromLeft = 2, CountFromRight = 3 };

struct ParsedParts {
  Text first;
  Text second;
};

// Cuts source into two parts around the position that mode and pattern (a
// text, or a count for the counting modes) select.
ParsedParts ParseString(TextView source, TextView pattern, int32_t mode, bool trim, bool ignoreCase);

}  // namespace quorvex

// What the reboot commands leave for the next start: the resume value's
// name (the first eight hexadecimal digits of the product code) and its
// command line (the program path quoted, so a path with blanks starts the
// right program, then the command-line tail).
#pragma once

#include <optional>

#include "platform/text.h"

namespace quorvex {

// Characters 2 to 9 of a product code "{XXXXXXXX-...}"; nothing for a text
// too short to hold them.
std::optional<Text> ResumeValueName(TextView productCode);

// A command line starting program with the tail: the program in double
// quotes, then a blank and the tail when it is not empty.
Text QuotedCommandLine(TextView program, TextView tail);

}  // namespace quorvex

// The value "List 7Zip Archive" gives its result variable.
#pragma once

#include <vector>

#include "platform/text.h"

namespace quorvex {

// The item paths as delimited text (engine/delimited_text.h); a list of one
// empty item is a pair of quotes.
Text FormatListResult(const std::vector<Text>& paths);

// "#ERROR", a backslash and the error text.
Text FormatListError(TextView errorText);

}  // namespace quorvex

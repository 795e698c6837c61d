// CHARSET_OVERRIDE: a Windows GDI charset name ("RUSSIAN_CHARSET", any case)
// that every text of a page is drawn with.
#pragma once

#include <optional>

#include "platform/text.h"

namespace quorvex {

// The GDI charset number of the name, or nothing for an empty or unknown
// name (no override).
std::optional<int> CharsetNumber(TextView name);

}  // namespace quorvex

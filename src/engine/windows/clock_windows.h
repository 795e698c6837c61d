// The local clock and its texts in the user's formats (DATE and TIME).
#pragma once

#include "engine/runner_host.h"
#include "platform/text.h"

namespace quorvex {

ClockReading LocalClock();

// The user's short date format, e.g. "11/23/2031"; "" for a reading that is
// not a valid date.
Text FormatUserShortDate(const ClockReading& clock);
// The user's time format, e.g. "2:05:09 PM"; "" for an invalid time.
Text FormatUserTime(const ClockReading& clock);

}  // namespace quorvex

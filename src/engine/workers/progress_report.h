// How workers report progress: the reserved ZARP_th* variables of the
// variable store, which the waiting user-interface side reads. Every write
// goes straight into the store, one variable at a time under its lock, and is
// not logged.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace quorvex {

// Text marker: take text, range and position from the reserved variables.
inline constexpr TextView kProgressFromReserved = u"$ZARP$";
// Text marker: leave the progress text as it is.
inline constexpr TextView kKeepProgressText = u"$IGNORE$";
// Position marker: leave range and position as they are.
inline constexpr int64_t kKeepProgressPosition = -1;

// Stamps ZARP_LastDelegateTick with tickCount (the watchdog's sign of life),
// then writes ZARP_thMax, ZARP_thMin, ZARP_thProgress (unless position is
// kKeepProgressPosition) and ZARP_thProgressText (unless text is
// kKeepProgressText).
void ReportProgress(TextView text, int64_t min, int64_t max, int64_t position, uint64_t tickCount);

// The reset form used before a worker starts: clears the progress text only.
void ResetProgressText(uint64_t tickCount);

}  // namespace quorvex

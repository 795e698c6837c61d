// The progress a page shows, read from the reserved variables the workers
// write (or passed by the script), and scaled so that byte counts of any
// size fit the 32-bit progress controls.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace quorvex {

// The text of a progress report that asks for the reserved variables as
// they are.
inline constexpr TextView kProgressFromWorker = u"$ZARP$";

struct ProgressReading {
  Text text;
  int64_t minimum = 0;
  int64_t maximum = 100;
  int64_t position = 0;
};

// Text, position, maximum and minimum from ZARP_thProgressText,
// ZARP_thProgress, ZARP_thMax and ZARP_thMin; a value that is not a number
// leaves the one in reading as it was.
void ReadWorkerProgress(ProgressReading& reading);

// Minimum, maximum and position divided by 1024 (as often as needed) until
// the maximum fits in 31 bits.
ProgressReading ScaledForControls(ProgressReading reading);

// Whether the user has confirmed Cancel (ZARP_IsCancelled); with forward,
// the answer is passed on to the workers in ZARP_thCancelled.
bool ReadCancel(bool forward);

}  // namespace quorvex

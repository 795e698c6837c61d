// The arithmetic of NativeProgress: NATIVE_PROGRESS counts the units done
// so far as decimal text, and the bar shows it against the progress
// maximum, backwards while a rollback takes the changes back.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace quorvex {

// NATIVE_PROGRESS plus units; a value that is not a decimal 64-bit number
// counts as 0.
uint64_t AddNativeProgress(TextView current, uint64_t units);

// The position the bar shows: progress, or during a rollback the maximum
// minus progress (never below 0).
int64_t ShownProgressPosition(uint64_t maximum, uint64_t progress, bool rollingBack);

// The maximum as the progress display takes it (a signed 64-bit value).
int64_t ClampToProgressRange(uint64_t value);

}  // namespace quorvex

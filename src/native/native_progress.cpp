/*
 * Adds units to the NATIVE_PROGRESS text and maps the total onto the bar's signed range, inverting
 * it while rolling back.
 */
#include "native/native_progress.h"

#include <limits>

namespace quorvex {

uint64_t AddNativeProgress(TextView current, uint64_t units) {
  int64_t done = 0;
  if (!ParseInt64(current, done) || done < 0) done = 0;
  return static_cast<uint64_t>(done) + units;
}

int64_t ClampToProgressRange(uint64_t value) {
  constexpr auto kLargest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  return static_cast<int64_t>(value > kLargest ? kLargest : value);
}

int64_t ShownProgressPosition(uint64_t maximum, uint64_t progress, bool rollingBack) {
  if (!rollingBack) return ClampToProgressRange(progress);
  // Example: maximum 100 and progress 30 show 70, while progress 120 shows 0 instead of wrapping
  // the unsigned subtraction.
  return ClampToProgressRange(progress >= maximum ? 0 : maximum - progress);
}

}  // namespace quorvex

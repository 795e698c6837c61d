/*
 * Takes the workers' progress and the cancel answer from the variable table, and divides large
 * ranges down so they fit 32-bit controls. A variable that does not parse leaves its field as it
 * was.
 */
#include "wizard/progress_display.h"

#include "engine/value_helpers.h"
#include "engine/variable_manager.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

void ReadNumber(TextView name, int64_t& into) {
  int64_t value = 0;
  if (ParseInt64(Variables().GetItem(name), value)) into = value;
}

}  // namespace

void ReadWorkerProgress(ProgressReading& reading) {
  reading.text = Variables().GetItem(u"ZARP_thProgressText");
  ReadNumber(u"ZARP_thProgress", reading.position);
  ReadNumber(u"ZARP_thMax", reading.maximum);
  ReadNumber(u"ZARP_thMin", reading.minimum);
}

ProgressReading ScaledForControls(ProgressReading reading) {
  constexpr int64_t kLargest = 0x7FFFFFFF;
  // Maximum 5,000,000,000 becomes 4,882,812 after one division. Minimum and position shrink by the
  // same factor, so their proportions hold.
  while (reading.maximum > kLargest) {
    reading.maximum /= 1024;
    reading.minimum /= 1024;
    reading.position /= 1024;
  }
  return reading;
}

bool ReadCancel(bool forward) {
  TVariableManager& store = Variables();
  const bool cancelled = IsTrue(store.GetItem(u"ZARP_IsCancelled"));
  // Straight into the table, as the workers read and write it.
  if (forward) store.SetItem(u"ZARP_thCancelled", Text(BoolText(cancelled)));
  return cancelled;
}

}  // namespace quorvex

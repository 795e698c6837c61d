/*
 * Writes worker progress into the reserved ZARP variables, optionally taking the values already
 * stored in place of the passed ones, and skipping range or text when a keep marker asks.
 */
#include "engine/workers/progress_report.h"

#include "engine/value_helpers.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

// A reserved value that is not a number leaves the passed number in place.
int64_t ReservedNumber(TextView name, int64_t fallback) {
  int64_t value = 0;
  // A stored "abc" with fallback 5 yields 5.
  return ParseInt64(Variables().GetItem(name), value) ? value : fallback;
}

}  // namespace

void ReportProgress(TextView text, int64_t min, int64_t max, int64_t position, uint64_t tickCount) {
  TVariableManager& store = Variables();
  store.SetItem(u"ZARP_LastDelegateTick", IntToText(static_cast<int64_t>(tickCount)));
  Text reportedText(text);
  if (text == kProgressFromReserved) {
    reportedText = store.GetItem(u"ZARP_thProgressText");
    position = ReservedNumber(u"ZARP_thProgress", position);
    max = ReservedNumber(u"ZARP_thMax", max);
    min = ReservedNumber(u"ZARP_thMin", min);
  }
  // A reserved ZARP_thProgress of -1 read above also counts as the keep marker, so range and
  // position are not rewritten.
  if (position != kKeepProgressPosition) {
    store.SetItem(u"ZARP_thMax", IntToText(max));
    store.SetItem(u"ZARP_thMin", IntToText(min));
    store.SetItem(u"ZARP_thProgress", IntToText(position));
  }
  if (reportedText != kKeepProgressText) store.SetItem(u"ZARP_thProgressText", reportedText);
}

// Text "" with position -1 clears only the text; range and position stay.
void ResetProgressText(uint64_t tickCount) { ReportProgress(u"", 0, 0, kKeepProgressPosition, tickCount); }

}  // namespace quorvex

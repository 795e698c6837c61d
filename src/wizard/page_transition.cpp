/*
 * Maps the FX, WIZARD and FXTIME settings to a transition kind and length, and eases each frame's
 * progress; the functions are independent and keep no state.
 */
#include "wizard/page_transition.h"

#include <algorithm>

#include "engine/value_helpers.h"

namespace quorvex {

TransitionKind TransitionKindOf(TextView fx, TextView wizard) {
  if (EqualsIgnoreCase(fx, u"FADE")) return TransitionKind::Fade;
  if (!EqualsIgnoreCase(fx, u"SLIDE")) return TransitionKind::None;
  return EqualsIgnoreCase(wizard, u"BACK") ? TransitionKind::SlideRight : TransitionKind::SlideLeft;
}

int32_t TransitionMilliseconds(const std::optional<Text>& fxtime) {
  int32_t milliseconds = 1000;
  if (!fxtime || !ParseInt32(*fxtime, milliseconds)) return 1000;
  return milliseconds <= 0 ? 0 : milliseconds;
}

double EasedProgress(double x) {
  x = std::clamp(x, 0.0, 1.0);
  // The curve gives 0 at x=0, 0.5 at x=0.5 and 1 at x=1; just after the start it dips below zero
  // (x=0.02 gives about −0.0016), which the clamp turns into 0.
  return std::clamp(-2.3 * x * x * x + 3.45 * x * x - 0.15 * x, 0.0, 1.0);
}

}  // namespace quorvex

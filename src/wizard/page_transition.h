// How one page gives way to the next: the kind of change FX and WIZARD ask
// for, its length from FXTIME, and the easing of its frames.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/text.h"

namespace quorvex {

enum class TransitionKind : uint8_t { None, Fade, SlideLeft, SlideRight };

// FX "FADE" cross-fades, "SLIDE" slides to the left (to the right when
// WIZARD is "BACK"); anything else changes pages without animation.
TransitionKind TransitionKindOf(TextView fx, TextView wizard);

// FXTIME in milliseconds: 1000 when absent or not a number; a time of 0 or
// less means no animation at all (0), never a division by zero.
int32_t TransitionMilliseconds(const std::optional<Text>& fxtime);

// The eased share of the change after the share x of its time:
// -2.3x^3 + 3.45x^2 - 0.15x, with x and the result kept within 0..1.
double EasedProgress(double x);

}  // namespace quorvex

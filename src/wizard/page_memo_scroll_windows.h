// Scroll bars of a memo fitted to its text.
#pragma once

#include "wizard/page_control_windows.h"

namespace quorvex {

// Measured in the memo's font (the average width of the 62 letters and
// digits, the line height) against its client area with both bars shown: a
// horizontal bar when a line of a memo without word wrap does not fit the
// width, a vertical bar when the lines do not fit the height. The bars of
// the design stay.
void FitMemoScrollBars(PageControl& memo);

}  // namespace quorvex

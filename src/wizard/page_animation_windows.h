// The animation control of a page playing its clip.
#pragma once

#include "wizard/page_control_windows.h"

namespace quorvex {

// Opens the clip the first time (a file, a clip of the shell, or a clip of
// the engine's own resources) and plays it from its first frame, as many
// times as the design says or without end. A clip that cannot be opened or
// played leaves the control empty; the execution log says why.
void PlayAnimation(PageControl& animation);

}  // namespace quorvex

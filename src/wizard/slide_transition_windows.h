// The slide between two pages: the old page's client area and the new one's
// are captured once, and each frame shows them side by side, moved by the
// eased share of the width, on an overlay laid over the old page's client
// area. Neither page repaints during the slide, so nothing flickers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

namespace quorvex {

// Runs the slide over duration milliseconds (to the right when toTheRight,
// the old page leaving to the right), one frame every frameMilliseconds,
// calling pump between frames, then reveal (which makes the new page
// opaque) before the overlay goes. The new page must already be shown (it
// may be fully transparent); its image is taken from its own window. False,
// with nothing drawn and reveal not called, when a client area is empty or
// cannot be captured.
bool RunSlide(HWND old, HWND next, bool toTheRight, int32_t duration, DWORD frameMilliseconds, const std::function<void()>& pump,
              const std::function<void()>& reveal);

}  // namespace quorvex

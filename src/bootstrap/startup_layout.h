// Where the start-up forms go and how much work the dialog phase has: plain
// arithmetic over rectangles and the script image, kept apart from the
// windows so it can be checked without a display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/script/script_image.h"

namespace quorvex {

struct ScreenRect {
  int32_t left = 0, top = 0, width = 0, height = 0;
};

struct ScreenPoint {
  int32_t left = 0, top = 0;
};

// The splash centred on the screen.
ScreenPoint CentredOn(int32_t screenWidth, int32_t screenHeight, int32_t width, int32_t height);

// The preparing form below and to the right of a visible splash, kept clear
// of the screen's bottom and right edges (taskbar and border room).
ScreenPoint PreparingFormBesideSplash(const ScreenRect& splash, int32_t formWidth, int32_t formHeight,
                                      int32_t screenWidth, int32_t screenHeight);

// The zero-based indexes of the "Display Dialog" lines that are not
// commented out, in script order: the dialogs loaded at start-up.
std::vector<size_t> ActiveDialogLines(const ScriptImage& image);

}  // namespace quorvex

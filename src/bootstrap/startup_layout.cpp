/*
 * Places the start-up forms by integer arithmetic and picks the script's dialog lines, with no
 * window calls.
 */
#include "bootstrap/startup_layout.h"

#include <algorithm>

namespace quorvex {

ScreenPoint CentredOn(int32_t screenWidth, int32_t screenHeight, int32_t width, int32_t height) {
  return ScreenPoint{(screenWidth - width) / 2, (screenHeight - height) / 2};
}

ScreenPoint PreparingFormBesideSplash(const ScreenRect& splash, int32_t formWidth, int32_t formHeight,
                                      int32_t screenWidth, int32_t screenHeight) {
  // Example: a splash at (100, 200) sized 400 by 300 puts the form at (350, 525); a 300 by 100
  // form on a 1024 by 768 screen has limits 699 and 623, so it stays there.
  ScreenPoint place{splash.left + splash.width / 2 + 50, splash.top + splash.height + 25};
  place.top = std::min(place.top, screenHeight - formHeight - 45);
  place.left = std::min(place.left, screenWidth - formWidth - 25);
  return place;
}

std::vector<size_t> ActiveDialogLines(const ScriptImage& image) {
  std::vector<size_t> lines;
  for (size_t line = 0; line < image.LineCount(); ++line) {
    if (image.Commands[line] == u"Display Dialog" && !image.IsCommentedOut(line)) lines.push_back(line);
  }
  return lines;
}

}  // namespace quorvex

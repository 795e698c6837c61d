// The native windows of a page: the form's own window class, the container
// class of panels, group boxes, page controls and sheets, the drawn class of
// images, shapes and bevels, and the layout that places them all for a DPI.
#pragma once

#include <windows.h>

namespace quorvex {

class TPoolTemplate;
struct PageControl;

// Creates the form's window (hidden) and every control's, then lays them out.
void CreatePageWindows(TPoolTemplate& page, unsigned dpi);
// Places, sizes and sets the fonts of every control for the page's DPI.
void LayoutPageWindows(TPoolTemplate& page);
// The colour a control's background is painted with.
COLORREF BackgroundOf(const TPoolTemplate& page, const PageControl* control);
// Shows the sheet of a page control that its tab strip has selected.
void ShowSelectedSheet(TPoolTemplate& page, PageControl& pageControl);

}  // namespace quorvex

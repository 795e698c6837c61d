// Reads a tree view of another process and points at its nodes as a user
// sees them: the items' texts and images and where they are on the screen.
// The tree's messages carry pointers, so their structures are placed in the
// other process's memory. Also real mouse and keyboard input, which Wine
// delivers to the window under the cursor or with the focus.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvex::test_support {

struct TreeItemView {
  HTREEITEM item = nullptr;
  std::wstring text;
  int image = -1;
  int depth = 0;
  RECT textRect{};  // client coordinates of the tree
};

// Every item, top-down in display order (children after their parent);
// empty when the process cannot be read.
std::vector<TreeItemView> TreeItemsOf(HANDLE process, HWND tree);

// The middle of the item's image on the screen, found by hit tests; nothing
// when the item shows no image.
std::optional<POINT> TreeItemImagePoint(HANDLE process, HWND tree, const TreeItemView& item);

// The mouse moved to a point of the screen and clicked there.
bool ClickAt(POINT screen, bool rightButton = false);
// A key pressed and released.
bool PressKey(WORD virtualKey);

}  // namespace quorvex::test_support

// The component selector on a page: a Tag 1 tree view or check list shows
// the component model (component_views.h) and hands the user's changes back
// to it. The tree shows each component with image 1 (selected) or 0 (not)
// and offers the component menu on a click on a node's image, a right click
// or the context-menu key.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <optional>
#include <vector>

#include "components/component_views.h"
#include "wizard/page_control_windows.h"

namespace quorvex {

// The menu entries' captions, in menu order.
inline constexpr TextView kNodeMenuCaptions[] = {
    u"Will be &installed on local hard drive",
    u"&Entire feature will be installed on local hard drive",
    u"Entire feature will be &unavailable",
    u"Do Not Install Component &Only",
};

// Replaces the tree's nodes with those of nodes, every node expanded and
// the first one selected; the images are drawn for dpi.
void ShowComponentTree(const PageControl& tree, const ComponentTree& nodes, unsigned dpi);
// Every node's image follows its node.
void RefreshComponentTreeImages(const PageControl& tree, const ComponentTree& nodes);
// The node a tree item shows; kNoTreeNode for none.
size_t ComponentNodeOf(const PageControl& tree, HTREEITEM item);
// The item under a point of the screen; with onImage, only when the point
// is on the item's image.
HTREEITEM ComponentItemAt(const PageControl& tree, POINT screen, bool onImage);
// Where the keyboard's menu opens: the bottom-right corner of the item's
// text, on the screen.
POINT KeyboardMenuPoint(const PageControl& tree, HTREEITEM item);

// Shows the component menu at a point of the screen, its pictures drawn for
// dpi, and waits for the user's choice; nothing when the menu was dismissed.
std::optional<NodeMenuEntry> ChooseNodeMenuEntry(HWND owner, POINT screen, unsigned dpi);

// The check list's items and marks.
void ShowComponentCheckList(const PageControl& list, const std::vector<CheckListItem>& items);
std::vector<CheckListItem> ComponentCheckListMarks(const PageControl& list);

}  // namespace quorvex

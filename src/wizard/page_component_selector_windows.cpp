// The page's side of the component selector: what the user does on a Tag 1
// tree view or check list changes the component model, the view shows the
// new selection, and the information texts (description, space figures)
// and the rules follow.
#include <windows.h>

#include <commctrl.h>

#include "components/component_model.h"
#include "wizard/component_views_windows.h"
#include "wizard/pool_template_windows.h"

namespace quorvex {

bool TPoolTemplate::OnComponentTreeNotify(PageControl& tree, const NMHDR& header) {
  if (eventsSuppressed_ || !tree.Is(ControlKind::TreeView) || tree.tag != 1) return false;
  if (header.code == NM_CLICK || header.code == NM_RCLICK) {
    const DWORD position = GetMessagePos();
    const POINT screen{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    // A left click opens the menu only on a node's image; a right click on
    // any part of the node.
    HTREEITEM item = ComponentItemAt(tree, screen, header.code == NM_CLICK);
    if (item == nullptr) return false;
    TreeView_SelectItem(tree.window, item);
    OpenComponentMenu(tree, item, screen);
    return true;
  }
  if (header.code == TVN_KEYDOWN && reinterpret_cast<const NMTVKEYDOWN&>(header).wVKey == VK_APPS) {
    HTREEITEM item = TreeView_GetSelection(tree.window);
    if (item == nullptr) return false;
    OpenComponentMenu(tree, item, KeyboardMenuPoint(tree, item));
    return true;
  }
  return false;
}

void TPoolTemplate::OpenComponentMenu(PageControl& tree, HTREEITEM item, POINT screen) {
  ComponentModel& model = Components();
  const size_t node = ComponentNodeOf(tree, item);
  if (!OffersNodeMenu(model, componentTree_, node)) return;
  const std::optional<NodeMenuEntry> entry = ChooseNodeMenuEntry(window_, screen, dpi_);
  if (!entry) return;
  ApplyNodeMenuEntry(model, componentTree_, node, *entry);
  RefreshComponentTreeImages(tree, componentTree_);
  RefreshInfoTexts();
  ApplyRules();
}

void TPoolTemplate::OnComponentCheckListChange(PageControl& list) {
  std::vector<CheckListItem> items = ComponentCheckListMarks(list);
  ReadCheckList(Components(), items);
  // The marks show the model again (a fixed component's springs back)
  // without reporting themselves as the user's.
  const bool wasSuppressed = eventsSuppressed_;
  eventsSuppressed_ = true;
  const std::vector<CheckListItem> shown = ComponentCheckListMarks(list);
  for (size_t index = 0; index < items.size() && index < shown.size(); ++index) {
    if (items[index].checked == shown[index].checked) continue;
    LVITEMW state{};
    state.stateMask = LVIS_STATEIMAGEMASK;
    state.state = INDEXTOSTATEIMAGEMASK(items[index].checked ? 2 : 1);
    SendMessageW(list.window, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&state));
  }
  eventsSuppressed_ = wasSuppressed;
  RefreshInfoTexts();
}

}  // namespace quorvex

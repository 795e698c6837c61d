/*
 * Puts a tree view's design nodes into the native control. ShowDesignTreeNodes builds the items
 * with InsertNodes when the tree is empty, and otherwise relabels the existing ones with
 * RenameNodes. Both recurse through the node hierarchy and expand variables in each text.
 */
#include "wizard/page_tree_items_windows.h"

#include <commctrl.h>

#include "engine/variables.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

void InsertNodes(HWND tree, HTREEITEM parent, const std::vector<TreeNodeDesign>& nodes) {
  for (const TreeNodeDesign& node : nodes) {
    // The wide copy must live until TVM_INSERTITEMW returns, since the item only points at it.
    const std::wstring text = WideCopy(ExpandVariables(node.text));
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<wchar_t*>(text.c_str());
    insert.item.iImage = node.imageIndex;
    insert.item.iSelectedImage = node.selectedIndex;
    // State image indices fit the four bits of TVIS_STATEIMAGEMASK, and 0 means no state image, so
    // only 1 to 15 are set.
    if (node.stateIndex > 0 && node.stateIndex < 16) {
      insert.item.mask |= TVIF_STATE;
      insert.item.stateMask = TVIS_STATEIMAGEMASK;
      insert.item.state = INDEXTOSTATEIMAGEMASK(node.stateIndex);
    }
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    // Children go under the new item; a failed insert drops that node's whole subtree.
    if (item != nullptr) InsertNodes(tree, item, node.children);
  }
}

void RenameNodes(HWND tree, HTREEITEM first, const std::vector<TreeNodeDesign>& nodes) {
  HTREEITEM item = first;
  for (const TreeNodeDesign& node : nodes) {
    // Tree items are paired with design nodes by position among siblings; if the tree has fewer
    // items, the remaining nodes are skipped, and extra tree items keep their text.
    if (item == nullptr) return;
    const std::wstring text = WideCopy(ExpandVariables(node.text));
    TVITEMW change{};
    change.mask = TVIF_TEXT;
    change.hItem = item;
    change.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change));
    RenameNodes(tree, TreeView_GetChild(tree, item), node.children);
    item = TreeView_GetNextSibling(tree, item);
  }
}

}  // namespace

void ShowDesignTreeNodes(PageControl& tree) {
  if (tree.designNodes.empty()) return;
  const HTREEITEM root = TreeView_GetRoot(tree.window);
  if (root == nullptr) {
    InsertNodes(tree.window, TVI_ROOT, tree.designNodes);
  } else {
    RenameNodes(tree.window, root, tree.designNodes);
  }
}

}  // namespace quorvex

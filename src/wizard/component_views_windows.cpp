/*
 * Fills the wizard's component tree view from a ComponentTree and maps its items back to nodes.
 * Each item's lParam holds its node index, which ComponentNodeOf reads back. Images are two
 * pictures drawn here, a cross at index 0 and a tick at 1, kept per DPI size for the whole run.
 * The file also shows a popup menu of node actions with the same pictures, and loads and reads the
 * checked state of a list view check list.
 */
#include "wizard/component_views_windows.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/wide_text.h"
#include "wizard/page_lists_windows.h"

namespace quorvex {
namespace {

// Pixels of this colour become transparent through the image list mask.
constexpr COLORREF kMaskColor = RGB(255, 0, 255);

// The image-list functions of the common controls, which the first page
// loaded (silent runs never load them).
template <typename Function>
Function CommonControl(const char* name) {
  HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  if (controls == nullptr) controls = LoadLibraryW(L"comctl32.dll");
  // Null when comctl32 cannot be loaded or lacks the entry.
  return controls ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(controls, name))) : nullptr;
}

// One picture of the feature tree on a background: a box with a green tick
// (installed) or a red cross (not installed).
HBITMAP DrawMark(int size, bool selected, COLORREF background) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
  const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  const RECT all{0, 0, size, size};
  HBRUSH fill = CreateSolidBrush(background);
  // The background fills the whole square first; only the box inside is white.
  FillRect(dc, &all, fill);
  DeleteObject(fill);
  // Example at size 16: inset 2, frame pen 1 wide, mark pen 2 wide.
  const int inset = std::max(1, size / 8);
  // MulDiv rounds: at size 16 the tick points are (4,8), (7,11) and (12,5).
  const auto at = [size](int percent) { return MulDiv(size, percent, 100); };
  HPEN frame = CreatePen(PS_SOLID, std::max(1, size / 16), RGB(112, 112, 112));
  HPEN mark = CreatePen(PS_SOLID, std::max(2, size / 8), selected ? RGB(0, 128, 0) : RGB(200, 0, 0));
  const HGDIOBJ oldPen = SelectObject(dc, frame);
  const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  Rectangle(dc, inset, inset, size - inset, size - inset);
  SelectObject(dc, mark);
  if (selected) {
    const POINT tick[] = {{at(27), at(50)}, {at(43), at(68)}, {at(73), at(31)}};
    Polyline(dc, tick, 3);
  } else {
    MoveToEx(dc, at(33), at(33), nullptr);
    LineTo(dc, at(67), at(67));
    MoveToEx(dc, at(67), at(33), nullptr);
    LineTo(dc, at(33), at(67));
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  // Each object is selected back out before deletion; the caller owns the returned bitmap.
  SelectObject(dc, oldBitmap);
  DeleteObject(mark);
  DeleteObject(frame);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// The two pictures at one size, 0 not installed and 1 installed.
HIMAGELIST DrawTreeImages(int size) {
  const auto create = CommonControl<HIMAGELIST(WINAPI*)(int, int, UINT, int, int)>("ImageList_Create");
  const auto addMasked = CommonControl<int(WINAPI*)(HIMAGELIST, HBITMAP, COLORREF)>("ImageList_AddMasked");
  if (create == nullptr || addMasked == nullptr) return nullptr;
  HIMAGELIST list = create(size, size, ILC_COLOR32 | ILC_MASK, 2, 0);
  if (list == nullptr) return nullptr;
  // The order false then true fixes index 0 as not installed and 1 as installed.
  for (const bool selected : {false, true}) {
    HBITMAP bitmap = DrawMark(size, selected, kMaskColor);
    addMasked(list, bitmap, kMaskColor);
    // The bitmap is not needed once it has been added to the list.
    DeleteObject(bitmap);
  }
  return list;
}

// The shared images of the feature tree, one list per size, kept for the
// whole run like the engine's other shared images.
HIMAGELIST TreeImages(unsigned dpi) {
  static std::map<int, HIMAGELIST> lists;
  // Example: dpi 144 gives size 24; dpi 0 counts as 96, giving 16.
  const int size = MulDiv(16, static_cast<int>(dpi == 0 ? 96 : dpi), 96);
  HIMAGELIST& list = lists[size];
  // A failed draw leaves a null entry, so the next call tries again.
  if (list == nullptr) list = DrawTreeImages(size);
  return list;
}

void SetItemImage(HWND tree, HTREEITEM item, int image) {
  TVITEMW data{};
  data.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  data.hItem = item;
  data.iImage = image;
  // The same image for both states, so selection does not change the picture.
  data.iSelectedImage = image;
  SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&data));
}

template <typename Visit>
void ForEachItem(HWND tree, HTREEITEM first, const Visit& visit) {
  // Depth-first and parents before children; recursion goes as deep as the tree.
  for (HTREEITEM item = first; item != nullptr; item = TreeView_GetNextSibling(tree, item)) {
    visit(item);
    ForEachItem(tree, TreeView_GetChild(tree, item), visit);
  }
}

// The component menu with the tree's pictures beside its entries; the
// pictures go with the menu.
struct PopupMenu {
  HMENU handle = CreatePopupMenu();
  HBITMAP marks[2] = {};
  // The bitmaps are deleted only after the menu that shows them is destroyed.
  ~PopupMenu() {
    if (handle) DestroyMenu(handle);
    for (HBITMAP mark : marks) {
      if (mark) DeleteObject(mark);
    }
  }
  PopupMenu() = default;
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;
};

}  // namespace

void ShowComponentTree(const PageControl& tree, const ComponentTree& nodes, unsigned dpi) {
  const HWND window = tree.window;
  // Deleting TVI_ROOT clears every existing item.
  SendMessageW(window, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  SendMessageW(window, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(TreeImages(dpi)));
  std::vector<HTREEITEM> items;
  for (size_t index = 0; index < nodes.nodes.size(); ++index) {
    const ComponentTreeNode& node = nodes.nodes[index];
    TVINSERTSTRUCTW insert{};
    // A parent must come earlier in nodes than its children, because items is filled in node
    // order.
    insert.hParent = node.parent == kNoTreeNode ? TVI_ROOT : items[node.parent];
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<wchar_t*>(Wide(node.text));
    // The node index, read back by ComponentNodeOf and RefreshComponentTreeImages.
    insert.item.lParam = static_cast<LPARAM>(index);
    insert.item.iImage = node.image;
    insert.item.iSelectedImage = node.image;
    items.push_back(reinterpret_cast<HTREEITEM>(SendMessageW(window, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert))));
  }
  for (size_t index = 0; index < nodes.nodes.size(); ++index) {
    // Expanding waits until all items exist, so children are present.
    if (!nodes.nodes[index].children.empty()) TreeView_Expand(window, items[index], TVE_EXPAND);
  }
  if (!items.empty()) TreeView_SelectItem(window, items.front());
}

void RefreshComponentTreeImages(const PageControl& tree, const ComponentTree& nodes) {
  ForEachItem(tree.window, TreeView_GetRoot(tree.window), [&](HTREEITEM item) {
    const size_t node = ComponentNodeOf(tree, item);
    // Items whose lParam is outside nodes are left as they are.
    if (node < nodes.nodes.size()) SetItemImage(tree.window, item, nodes.nodes[node].image);
  });
  InvalidateRect(tree.window, nullptr, TRUE);
}

size_t ComponentNodeOf(const PageControl& tree, HTREEITEM item) {
  if (item == nullptr) return kNoTreeNode;
  TVITEMW data{};
  data.mask = TVIF_PARAM;
  data.hItem = item;
  // kNoTreeNode for a null item or when the query fails.
  if (!SendMessageW(tree.window, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data))) return kNoTreeNode;
  return static_cast<size_t>(data.lParam);
}

HTREEITEM ComponentItemAt(const PageControl& tree, POINT screen, bool onImage) {
  TVHITTESTINFO hit{};
  hit.pt = screen;
  ScreenToClient(tree.window, &hit.pt);
  const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree.window, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // TVHT_ONITEM covers the icon and the label, so onImage narrows the hit to the picture alone.
  const UINT wanted = onImage ? TVHT_ONITEMICON : TVHT_ONITEM;
  return (hit.flags & wanted) != 0 ? item : nullptr;
}

POINT KeyboardMenuPoint(const PageControl& tree, HTREEITEM item) {
  // The item goes in where the rectangle comes back.
  RECT text{};
  std::memcpy(&text, &item, sizeof(item));
  SendMessageW(tree.window, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text));
  // The menu opens at the bottom-right corner of the item's text rectangle, in screen coordinates.
  POINT corner{text.right, text.bottom};
  ClientToScreen(tree.window, &corner);
  return corner;
}

std::optional<NodeMenuEntry> ChooseNodeMenuEntry(HWND owner, POINT screen, unsigned dpi) {
  PopupMenu menu;
  if (menu.handle == nullptr) return std::nullopt;
  const int size = MulDiv(16, static_cast<int>(dpi == 0 ? 96 : dpi), 96);
  // Drawn on the menu colour, so no mask is needed.
  for (const bool selected : {false, true}) menu.marks[selected] = DrawMark(size, selected, GetSysColor(COLOR_MENU));
  // IDs start at 1 because TPM_RETURNCMD returns 0 when nothing is chosen.
  UINT command = 1;
  for (const TextView caption : kNodeMenuCaptions) {
    const Text text(caption);
    MENUITEMINFOW item{};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_ID | MIIM_STRING | MIIM_BITMAP;
    item.wID = command;
    item.dwTypeData = const_cast<wchar_t*>(Wide(text));
    // The first two entries install, the other two leave out.
    item.hbmpItem = menu.marks[command <= 2 ? 1 : 0];
    InsertMenuItemW(menu.handle, command - 1, TRUE, &item);
    ++command;
  }
  // The owner comes to the front first, so a click elsewhere closes the menu.
  SetForegroundWindow(owner);
  const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(menu.handle, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON |
                                                                          TPM_LEFTALIGN | TPM_TOPALIGN,
                                                         screen.x, screen.y, owner, nullptr));
  // The posted message makes the owner's thread handle a message after tracking ends.
  PostMessageW(owner, WM_NULL, 0, 0);
  if (chosen == 0 || chosen > std::size(kNodeMenuCaptions)) return std::nullopt;
  // ID minus one gives the entry in kNodeMenuCaptions order.
  return static_cast<NodeMenuEntry>(chosen - 1);
}

void ShowComponentCheckList(const PageControl& list, const std::vector<CheckListItem>& items) {
  std::vector<Text> texts;
  for (const CheckListItem& item : items) texts.push_back(item.text);
  SetListItems(list, texts);
  for (size_t index = 0; index < items.size(); ++index) {
    LVITEMW state{};
    state.stateMask = LVIS_STATEIMAGEMASK;
    // State image 1 is unchecked and 2 is checked; the macro puts the index in bits 12 and up.
    state.state = INDEXTOSTATEIMAGEMASK(items[index].checked ? 2 : 1);
    SendMessageW(list.window, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&state));
  }
}

std::vector<CheckListItem> ComponentCheckListMarks(const PageControl& list) {
  std::vector<CheckListItem> items;
  const std::vector<Text> texts = ListItems(list);
  for (size_t index = 0; index < texts.size(); ++index) {
    const UINT state = static_cast<UINT>(SendMessageW(list.window, LVM_GETITEMSTATE, index, LVIS_STATEIMAGEMASK));
    // Shifting by 12 recovers the state image index; any value other than 2 counts as unchecked.
    items.push_back({texts[index], (state >> 12) == 2});
  }
  return items;
}

}  // namespace quorvex

/*
 * Reads another process's tree-view control and drives input the way a user would. Tree messages
 * carry pointers, so each request writes a TVITEMW, RECT or TVHITTESTINFO into a RemoteBlock
 * allocated inside the target process, sends the message there and reads the answer back.
 * TreeItemsOf walks the tree depth-first with one block shared by all items. TreeItemImagePoint
 * hit-tests pixels leftward from an item's text to find its icon, and ClickAt and PressKey send
 * real input through SendInput.
 */
#include "tests/support/tree_view_driver.h"

#include <cstring>
#include <thread>

namespace quorvex::test_support {
namespace {

// Text buffer size in UTF-16 units, terminator included; longer item texts come back cut to it.
constexpr int kTextUnits = 260;

// A block of the other process's memory, freed when it goes.
class RemoteBlock {
 public:
  RemoteBlock(HANDLE process, size_t size)
      : process_(process), address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
  ~RemoteBlock() {
    if (address_ != nullptr) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;

  bool Valid() const { return address_ != nullptr; }
  char* At(size_t offset) const { return static_cast<char*>(address_) + offset; }
  bool Write(size_t offset, const void* data, size_t size) const {
    return WriteProcessMemory(process_, At(offset), data, size, nullptr) != FALSE;
  }
  bool Read(size_t offset, void* data, size_t size) const {
    return ReadProcessMemory(process_, At(offset), data, size, nullptr) != FALSE;
  }

 private:
  HANDLE process_;
  void* address_;
};

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  // A failed or timed-out send gives 0, which callers read as failure or as no item.
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result)) return 0;
  return static_cast<LRESULT>(result);
}

HTREEITEM Next(HWND tree, HTREEITEM item, UINT relation) {
  return reinterpret_cast<HTREEITEM>(Send(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

bool ReadItem(const RemoteBlock& block, HWND tree, HTREEITEM item, TreeItemView& view) {
  TVITEMW data{};
  data.mask = TVIF_TEXT | TVIF_IMAGE;
  data.hItem = item;
  // The text buffer lies in the same block right after the TVITEMW, so the control writes the text
  // into memory of its own process.
  data.pszText = reinterpret_cast<wchar_t*>(block.At(sizeof(TVITEMW)));
  data.cchTextMax = kTextUnits;
  if (!block.Write(0, &data, sizeof(data))) return false;
  if (!Send(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(block.At(0)))) return false;
  wchar_t text[kTextUnits] = {};
  if (!block.Read(0, &data, sizeof(data)) || !block.Read(sizeof(TVITEMW), text, sizeof(text))) return false;
  // Forces a terminator even if the control filled the whole buffer.
  text[kTextUnits - 1] = L'\0';
  view.item = item;
  view.text = text;
  view.image = data.iImage;
  RECT rect{};
  // TVM_GETITEMRECT reads the item handle from the start of the RECT and overwrites it with the
  // rectangle; TRUE asks for the text's rectangle only.
  std::memcpy(&rect, &item, sizeof(item));  // the item goes in where the rectangle comes back
  if (!block.Write(0, &rect, sizeof(rect)) || !Send(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(block.At(0))) ||
      !block.Read(0, &view.textRect, sizeof(RECT))) {
    return false;
  }
  return true;
}

void Collect(const RemoteBlock& block, HWND tree, HTREEITEM first, int depth, std::vector<TreeItemView>& items) {
  for (HTREEITEM item = first; item != nullptr; item = Next(tree, item, TVGN_NEXT)) {
    TreeItemView view;
    view.depth = depth;
    // A failed read ends this run of siblings and skips their children; items already collected
    // stay.
    if (!ReadItem(block, tree, item, view)) return;
    items.push_back(view);
    // Children follow their parent directly, one level deeper, which gives the top-down display
    // order.
    Collect(block, tree, Next(tree, item, TVGN_CHILD), depth + 1, items);
  }
}

bool SendMouse(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  return SendInput(1, &input, sizeof(input)) == 1;
}

}  // namespace

std::vector<TreeItemView> TreeItemsOf(HANDLE process, HWND tree) {
  std::vector<TreeItemView> items;
  // One TVITEMW plus the text buffer, reused for every item and for the rectangle.
  const RemoteBlock block(process, sizeof(TVITEMW) + kTextUnits * sizeof(wchar_t));
  if (block.Valid()) Collect(block, tree, Next(tree, nullptr, TVGN_ROOT), 0, items);
  return items;
}

std::optional<POINT> TreeItemImagePoint(HANDLE process, HWND tree, const TreeItemView& item) {
  const RemoteBlock block(process, sizeof(TVHITTESTINFO));
  if (!block.Valid()) return std::nullopt;
  // Scans the middle row of the text rectangle leftward from the pixel just left of the text.
  const LONG y = (item.textRect.top + item.textRect.bottom) / 2;
  LONG first = -1, last = -1;
  for (LONG x = item.textRect.left - 1; x >= 0; --x) {
    TVHITTESTINFO hit{};
    hit.pt = {x, y};
    if (!block.Write(0, &hit, sizeof(hit))) return std::nullopt;
    const auto found = reinterpret_cast<HTREEITEM>(Send(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(block.At(0))));
    if (!block.Read(0, &hit, sizeof(hit))) return std::nullopt;
    const bool onImage = found == item.item && (hit.flags & TVHT_ONITEMICON) != 0;
    if (onImage) {
      // last keeps the first icon pixel met, its right edge, and first moves left with each
      // further one.
      if (last < 0) last = x;
      first = x;
    } else if (last >= 0) {
      // The first pixel off the icon after a run ends the scan, so only the icon nearest the text
      // counts.
      break;
    }
  }
  if (last < 0) return std::nullopt;
  // A run from x = 20 to x = 35 gives x = 27.
  POINT point{(first + last) / 2, y};
  ClientToScreen(tree, &point);
  return point;
}

bool ClickAt(POINT screen, bool rightButton) {
  if (!SetCursorPos(screen.x, screen.y)) return false;
  // A short pause after the cursor moves, before the button goes down.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return SendMouse(rightButton ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN) &&
         SendMouse(rightButton ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
}

bool PressKey(WORD virtualKey) {
  INPUT inputs[2] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
  }
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  // Down and up go in one SendInput call, in that order.
  return SendInput(2, inputs, sizeof(INPUT)) == 2;
}

}  // namespace quorvex::test_support

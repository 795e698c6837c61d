/*
 * Fills and reads the item lists of page controls, and lists the file system into folder, file,
 * drive and shell controls. Check lists use list view messages with checkbox state images, list
 * boxes use list box messages, and every other kind is driven with combo box messages;
 * SetListItems, ListItems and MarkListItems choose by control kind. ShowFolder stores the folder,
 * with a trailing backslash, in control.folder and fills the control from ListFolder or Drives.
 * SelectedPath and OpenSelectedFolder append names to that stored folder. Shell trees fill lazily:
 * each folder node is added with an expand button and listed by ExpandShellTreeNode when first
 * opened.
 */
#include "wizard/page_lists_windows.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "platform/find_handle.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// An out-of-range index gives empty text; the buffer holds the length plus the terminator.
Text ListBoxItem(HWND window, int index) {
  const LRESULT length = SendMessageW(window, LB_GETTEXTLEN, index, 0);
  if (length == LB_ERR) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(window, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  return FromWide(text.c_str());
}

Text ComboItem(HWND window, int index) {
  const LRESULT length = SendMessageW(window, CB_GETLBTEXTLEN, index, 0);
  if (length == CB_ERR) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(window, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  return FromWide(text.c_str());
}

// Reads the first column of a list view row; text past 1023 characters is cut off.
Text ListViewItem(HWND window, int index) {
  wchar_t buffer[1024] = {};
  LVITEMW item{};
  item.iSubItem = 0;
  item.pszText = buffer;
  item.cchTextMax = static_cast<int>(std::size(buffer));
  SendMessageW(window, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
  return FromWide(buffer);
}

Text TreeItemText(HWND tree, HTREEITEM item) {
  wchar_t buffer[MAX_PATH] = {};
  TVITEMW data{};
  data.mask = TVIF_TEXT;
  data.hItem = item;
  data.pszText = buffer;
  data.cchTextMax = MAX_PATH;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
  return FromWide(buffer);
}

// A shell tree node's folder: the texts from its drive down, joined by "\".
Text TreeItemPath(HWND tree, HTREEITEM item) {
  // Each node's text gets a trailing backslash and goes in front, so drive node "C:" with child
  // "Windows" gives "C:\Windows\".
  Text path;
  for (HTREEITEM node = item; node != nullptr; node = TreeView_GetParent(tree, node)) {
    const Text text = TreeItemText(tree, node);
    path = PageFolderPath(text) + path;
  }
  return path;
}

// cChildren = 1 shows an expand button before the folder is listed; ExpandShellTreeNode fills the
// node when it opens.
HTREEITEM AddTreeFolder(HWND tree, HTREEITEM parent, TextView name) {
  const Text text(name);
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_CHILDREN;
  insert.item.pszText = const_cast<wchar_t*>(Wide(text));
  insert.item.cChildren = 1;  // listed when opened
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

std::vector<Text> Drives() {
  std::vector<Text> drives;
  wchar_t buffer[512] = {};
  const DWORD length = GetLogicalDriveStringsW(static_cast<DWORD>(std::size(buffer)), buffer);
  // Walks the null-separated strings such as "C:\" and "D:\"; the empty string after the last one
  // ends the loop.
  for (const wchar_t* drive = buffer; drive < buffer + length && *drive; drive += wcslen(drive) + 1) {
    drives.push_back(FromWide(drive));
  }
  return drives;
}

struct FolderEntries {
  std::vector<Text> folders;
  std::vector<Text> files;
};

// A folder that cannot be searched gives two empty lists.
FolderEntries ListFolder(TextView folder) {
  FolderEntries entries;
  const Text pattern = PageFolderPath(folder) + u"*";
  WIN32_FIND_DATAW data;
  FindHandle find(FindFirstFileW(Wide(pattern), &data));
  if (!find.valid()) return entries;
  do {
    const Text name = FromWide(data.cFileName);
    // Never lists "." and "..", or hidden entries.
    if (name == u"." || name == u"..") continue;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0) continue;
    ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? entries.folders : entries.files).push_back(name);
  } while (FindNextFileW(find.get(), &data));
  // Sorted by char16_t code units, so the order is case-sensitive: "B" comes before "a".
  std::sort(entries.folders.begin(), entries.folders.end());
  std::sort(entries.files.begin(), entries.files.end());
  return entries;
}

void ShowInTree(PageControl& control, TextView folder) {
  HWND tree = control.window;
  // The drive level is built once, when the tree is empty; drives are shown as "C:" so that
  // TreeItemPath can add the backslash itself.
  if (SendMessageW(tree, TVM_GETCOUNT, 0, 0) == 0) {
    for (const Text& drive : Drives()) AddTreeFolder(tree, TVI_ROOT, drive.substr(0, 2));
  }
  // Walk down from the drive, opening each node on the way.
  HTREEITEM node = nullptr, level = TreeView_GetRoot(tree);
  // "C:\Windows\" splits into "C:" and "Windows"; the trailing backslash makes the last search
  // stop at the end, so start passes the size and the loop stops.
  size_t start = 0;
  const Text path = PageFolderPath(folder);
  while (start < path.size()) {
    const size_t end = path.find(u'\\', start);
    const Text part = path.substr(start, end - start);
    start = end + 1;
    HTREEITEM match = nullptr;
    for (HTREEITEM item = level; item != nullptr; item = TreeView_GetNextSibling(tree, item)) {
      if (EqualsIgnoreCase(TreeItemText(tree, item), part)) match = item;
    }
    // The walk stops at the first part not found; node stays at the deepest match, and nothing is
    // selected if even the drive is missing.
    if (match == nullptr) break;
    node = match;
    // Lists the node before expanding it, so its child level exists for the next part.
    ExpandShellTreeNode(control, match);
    TreeView_Expand(tree, match, TVE_EXPAND);
    level = TreeView_GetChild(tree, match);
  }
  if (node != nullptr) {
    TreeView_SelectItem(tree, node);
    TreeView_EnsureVisible(tree, node);
  }
}

}  // namespace

// CR, LF and CR LF each end one line; a break at the end adds no empty line, and empty text gives
// none. "a\r\n\r\nb" gives "a", "", "b".
std::vector<Text> SplitItemLines(TextView text) {
  std::vector<Text> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == TextView::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
    start = end + 1;
  }
  return lines;
}

Text JoinItemLines(const std::vector<Text>& lines) {
  Text joined;
  // Separators go only between items, so SplitItemLines gives the same lines back unless one of
  // them holds a break.
  for (size_t i = 0; i < lines.size(); ++i) joined += (i ? u"\r\n" : u"") + lines[i];
  return joined;
}

void SetListItems(const PageControl& control, const std::vector<Text>& items) {
  const HWND window = control.window;
  if (control.Is(ControlKind::CheckListBox)) {
    SendMessageW(window, LVM_DELETEALLITEMS, 0, 0);
    // A width of 0 means no column exists yet, so the column and the checkbox style are set up on
    // the first fill only.
    if (SendMessageW(window, LVM_GETCOLUMNWIDTH, 0, 0) == 0) {
      LVCOLUMNW column{};
      column.mask = LVCF_WIDTH;
      column.cx = 100;
      SendMessageW(window, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
      SendMessageW(window, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
                   LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    }
    for (size_t i = 0; i < items.size(); ++i) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(i);
      item.pszText = const_cast<wchar_t*>(Wide(items[i]));
      SendMessageW(window, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    return;
  }
  // Every kind that is not a list box kind is driven as a combo box.
  const bool combo = !control.Is(ControlKind::ListBox) && !control.Is(ControlKind::FileListBox) &&
                     !control.Is(ControlKind::DirectoryListBox);
  SendMessageW(window, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
  for (const Text& item : items) {
    SendMessageW(window, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item)));
  }
}

// Uses the same split by kind as SetListItems, so what one writes the other reads.
std::vector<Text> ListItems(const PageControl& control) {
  std::vector<Text> items;
  const HWND window = control.window;
  if (control.Is(ControlKind::CheckListBox)) {
    const int count = static_cast<int>(SendMessageW(window, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) items.push_back(ListViewItem(window, i));
  } else if (control.Is(ControlKind::ListBox) || control.Is(ControlKind::FileListBox) ||
             control.Is(ControlKind::DirectoryListBox)) {
    const int count = static_cast<int>(SendMessageW(window, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) items.push_back(ListBoxItem(window, i));
  } else {
    const int count = static_cast<int>(SendMessageW(window, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) items.push_back(ComboItem(window, i));
  }
  return items;
}

Text SelectedListItems(const PageControl& control) {
  Text value;
  const int count = static_cast<int>(SendMessageW(control.window, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // LB_GETSEL is positive for a selected item, 0 for an unselected one and negative on error.
    if (SendMessageW(control.window, LB_GETSEL, i, 0) > 0) value += ListBoxItem(control.window, i) + u"\r\n";
  }
  return value;
}

Text CheckedListItems(const PageControl& control) {
  Text value;
  const int count = static_cast<int>(SendMessageW(control.window, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const UINT state = static_cast<UINT>(SendMessageW(control.window, LVM_GETITEMSTATE, i, LVIS_STATEIMAGEMASK));
    // Bits 12 to 15 hold the state image index; in a checkbox list view, 1 is unchecked and 2 is
    // checked.
    if ((state >> 12) == 2) value += ListViewItem(control.window, i) + u"\r\n";
  }
  return value;
}

void MarkListItems(const PageControl& control, const std::vector<Text>& lines) {
  const std::vector<Text> items = ListItems(control);
  for (size_t i = 0; i < items.size(); ++i) {
    // Items must equal a line exactly, case included; duplicate lines change nothing.
    const bool wanted = std::find(lines.begin(), lines.end(), items[i]) != lines.end();
    if (control.Is(ControlKind::CheckListBox)) {
      LVITEMW item{};
      item.stateMask = LVIS_STATEIMAGEMASK;
      // Every row is set, so rows missing from lines become unchecked.
      item.state = INDEXTOSTATEIMAGEMASK(wanted ? 2 : 1);
      SendMessageW(control.window, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&item));
    } else if (control.multiSelect) {
      // LB_SETSEL takes the flag in wParam and the index in lParam.
      SendMessageW(control.window, LB_SETSEL, wanted, static_cast<LPARAM>(i));
    } else if (wanted) {
      // Each wanted item replaces the selection, so the last one stays selected; with no match the
      // selection is left as it was.
      SendMessageW(control.window, LB_SETCURSEL, i, 0);
    }
  }
}

Text ComboText(const PageControl& control) {
  const int length = GetWindowTextLengthW(control.window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(control.window, text.data(), length + 1);
  return FromWide(text.c_str());
}

void ShowFolder(PageControl& control, TextView folder) {
  const Text path = PageFolderPath(folder);
  // Kept with its trailing backslash, so a selected name can simply be appended.
  control.folder = path;
  switch (control.type->kind) {
    case ControlKind::FileListBox: {
      SetListItems(control, ListFolder(path).files);
      return;
    }
    case ControlKind::DirectoryListBox: {
      // The folder itself comes first, then ".." unless it is a three-character drive root like
      // "C:\", then the subfolders.
      std::vector<Text> items{path};
      if (path.size() > 3) items.push_back(u"..");
      for (const Text& name : ListFolder(path).folders) items.push_back(name);
      SetListItems(control, items);
      return;
    }
    case ControlKind::ShellList: {
      SendMessageW(control.window, LVM_DELETEALLITEMS, 0, 0);
      const FolderEntries entries = ListFolder(path);
      int index = 0;
      // Folders first, then files, with continuous row numbers.
      for (const std::vector<Text>* group : {&entries.folders, &entries.files}) {
        for (const Text& name : *group) {
          LVITEMW item{};
          item.mask = LVIF_TEXT;
          item.iItem = index++;
          item.pszText = const_cast<wchar_t*>(Wide(name));
          SendMessageW(control.window, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
      }
      return;
    }
    case ControlKind::ShellTree:
      ShowInTree(control, path);
      return;
    case ControlKind::DriveComboBox:
    case ControlKind::ShellCombo: {
      std::vector<Text> items = Drives();
      // A shell combo adds the folder itself when it is below a drive root.
      if (control.Is(ControlKind::ShellCombo) && path.size() > 3) items.push_back(path);
      SetListItems(control, items);
      // A drive combo matches on the first three characters, e.g. "C:\Temp\" selects "C:\".
      const Text wanted = control.Is(ControlKind::DriveComboBox) ? path.substr(0, 3) : path;
      for (size_t i = 0; i < items.size(); ++i) {
        if (EqualsIgnoreCase(items[i], wanted)) SendMessageW(control.window, CB_SETCURSEL, i, 0);
      }
      return;
    }
    default:
      return;
  }
}

Text SelectedPath(const PageControl& control) {
  switch (control.type->kind) {
    case ControlKind::FileListBox: {
      const int index = static_cast<int>(SendMessageW(control.window, LB_GETCURSEL, 0, 0));
      // E.g. folder "C:\Temp\" and item "a.txt" give "C:\Temp\a.txt".
      return index < 0 ? Text() : control.folder + ListBoxItem(control.window, index);
    }
    case ControlKind::ShellList: {
      const int index = static_cast<int>(SendMessageW(control.window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
      return index < 0 ? Text() : control.folder + ListViewItem(control.window, index);
    }
    case ControlKind::ShellTree: {
      const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(control.window, TVM_GETNEXTITEM, TVGN_CARET, 0));
      // Rebuilt from the tree's texts, not from control.folder.
      return item == nullptr ? Text() : TreeItemPath(control.window, item);
    }
    case ControlKind::DriveComboBox:
    case ControlKind::ShellCombo: {
      const int index = static_cast<int>(SendMessageW(control.window, CB_GETCURSEL, 0, 0));
      return index < 0 ? Text() : ComboItem(control.window, index);
    }
    default:
      // Other kinds report the last folder ShowFolder stored.
      return control.folder;
  }
}

void ExpandShellTreeNode(const PageControl& control, void* item) {
  HWND tree = control.window;
  const auto node = static_cast<HTREEITEM>(item);
  // A node that already has children was listed before; returning here keeps its folders from
  // being added twice.
  if (TreeView_GetChild(tree, node) != nullptr) return;
  const std::vector<Text> folders = ListFolder(TreeItemPath(tree, node)).folders;
  for (const Text& name : folders) AddTreeFolder(tree, node, name);
  // An empty folder loses the expand button that AddTreeFolder gave it.
  if (folders.empty()) {
    TVITEMW data{};
    data.mask = TVIF_CHILDREN;
    data.hItem = node;
    data.cChildren = 0;
    SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&data));
  }
}

bool OpenSelectedFolder(PageControl& control) {
  Text target;
  if (control.Is(ControlKind::DirectoryListBox)) {
    const int index = static_cast<int>(SendMessageW(control.window, LB_GETCURSEL, 0, 0));
    // Index 0 is the listed folder itself and -1 means no selection; neither opens anything.
    if (index <= 0) return false;
    const Text name = ListBoxItem(control.window, index);
    if (name == u"..") {
      // The search starts before the trailing backslash: "C:\A\B\" gives "C:\A\", and a root such
      // as "C:\" finds none and returns false.
      const size_t cut = control.folder.find_last_of(u'\\', control.folder.size() - 2);
      if (cut == Text::npos) return false;
      target = control.folder.substr(0, cut + 1);
    } else {
      target = control.folder + name;
    }
  } else if (control.Is(ControlKind::ShellList)) {
    target = SelectedPath(control);
  }
  // A target that is not an existing folder, such as a file selected in a shell list, is refused.
  if (target.empty() || !PageFolderExists(target)) return false;
  ShowFolder(control, target);
  return true;
}

bool PageFolderExists(TextView folder) {
  const Text path(folder);
  const DWORD attributes = GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool PageFileExists(TextView file) {
  const Text path(file);
  const DWORD attributes = GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

Text PageFolderPath(TextView folder) {
  Text result(folder);
  // Empty input stays empty and does not become "\".
  if (!result.empty() && result.back() != u'\\') result += u'\\';
  return result;
}

}  // namespace quorvex

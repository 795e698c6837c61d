// What the controls of a page report, turned into the form's value writers:
// the bound variable takes the control's value, then the dependent controls
// and the rules follow.
#include <windows.h>

#include <commctrl.h>
#include <richedit.h>

#include "components/component_model.h"
#include "components/component_space.h"
#include "components/component_system_windows.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "platform/wide_text.h"
#include "wizard/page_html_viewer_windows.h"
#include "wizard/page_lists_windows.h"
#include "wizard/page_mask_edit_windows.h"
#include "wizard/page_windows.h"
#include "wizard/pool_template_windows.h"

namespace quorvex {
namespace {

// The buffer has room for the terminator. The length comes from the count actually copied, so a
// failed copy gives empty text and the terminator is never included.
Text TextOfWindow(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  return FromWide(text.c_str(), static_cast<size_t>(copied > 0 ? copied : 0));
}

}  // namespace

// Nothing is written while eventsSuppressed_ is set, so values the page puts into controls itself
// do not come back as the user's. Each branch writes the bound variable before ApplyRules, so the
// rules see the new value.
void TPoolTemplate::OnCommand(PageControl& c, UINT code) {
  if (eventsSuppressed_) return;
  switch (c.type->kind) {
    case ControlKind::Button:
    case ControlKind::Label:
    case ControlKind::GlowLabel:
    case ControlKind::StaticText:
    case ControlKind::Image:
    case ControlKind::Shape:
      // Either click code is taken, but only rows whose class has clickRole act.
      if ((code == BN_CLICKED || code == STN_CLICKED) && c.type->clickRole) ClickRole(c);
      return;
    case ControlKind::CheckBox:
      if (code != BN_CLICKED) return;
      WriteBound(c, BoolText(SendMessageW(c.window, BM_GETCHECK, 0, 0) == BST_CHECKED), u"CheckBox1Click");
      ApplyRules();
      return;
    case ControlKind::RadioButton:
      if (code != BN_CLICKED) return;
      // Radio buttons on one parent exclude each other; every bound one says
      // whether it is the chosen one.
      for (const auto& other : controls_) {
        if (other->Is(ControlKind::RadioButton) && other->parent == c.parent) {
          SendMessageW(other->window, BM_SETCHECK, other.get() == &c ? BST_CHECKED : BST_UNCHECKED, 0);
        }
      }
      // This second pass covers bound radio buttons on every parent, not only the clicked one's
      // group, and writes each one's current mark.
      for (const auto& other : controls_) {
        if (other->Is(ControlKind::RadioButton) && !other->hint.empty()) {
          WriteBound(*other, BoolText(SendMessageW(other->window, BM_GETCHECK, 0, 0) == BST_CHECKED), u"RadioButton1Click");
        }
      }
      ApplyRules();
      return;
    case ControlKind::Edit:
    case ControlKind::MaskEdit: {
      if (code != EN_CHANGE) return;
      const Text text = TextOfWindow(c.window);
      // A masked edit's variable gets the text with its literals, open positions as spaces.
      WriteBound(c, c.editMask.empty() ? text : MaskedValue(ParseEditMask(c.editMask), text),
                 c.Is(ControlKind::Edit) ? u"Edit1Change" : u"MaskEdit1Change");
      // Info texts and live controls update before the rules. RefreshLiveControls sets texts with
      // events suppressed, so it does not re-enter this branch.
      RefreshInfoTexts();
      RefreshLiveControls();
      ApplyRules();
      // A full edit moves the focus on, as serial-number pages want.
      if (c.maxLength > 0 && static_cast<int64_t>(text.size()) == c.maxLength) FocusNextInTabOrder(controls_, c);
      return;
    }
    case ControlKind::Memo:
    case ControlKind::RichEdit:
      // A memo or rich edit without a Hint is ignored. Line breaks become kNewlineMarker, so the
      // variable holds one line.
      if (code != EN_CHANGE || c.hint.empty()) return;
      WriteBound(c, ReplaceAll(TextOfWindow(c.window), u"\r\n", kNewlineMarker),
                 c.Is(ControlKind::Memo) ? u"Memo1Change" : u"RichEdit1Change");
      RefreshInfoTexts();
      ApplyRules();
      return;
    case ControlKind::ListBox:
      if (code != LBN_SELCHANGE) return;
      WriteBound(c, SelectedListItems(c), u"ListBox1Click");
      ApplyRules();
      return;
    case ControlKind::ComboBox:
      if (code == CBN_SELCHANGE) {
        // With no selection, CB_GETCURSEL gives a negative index and the variable gets empty text.
        const int index = static_cast<int>(SendMessageW(c.window, CB_GETCURSEL, 0, 0));
        const std::vector<Text> items = ListItems(c);
        WriteBound(c, index >= 0 && index < static_cast<int>(items.size()) ? items[index] : Text(), u"ComboBox1Click");
        ApplyRules();
      } else if (code == CBN_EDITCHANGE) {
        WriteBound(c, ComboText(c), u"ComboBox1Change");
        ApplyRules();
      }
      return;
    case ControlKind::FileListBox:
      if (code != LBN_SELCHANGE) return;
      WriteBound(c, SelectedPath(c), u"FileListBox1Change");
      RefreshLiveControls();
      if (c.tag == 1) SetTargetFolder(c.folder);
      ApplyRules();
      return;
    case ControlKind::DirectoryListBox:
      // Only a double click that opens a folder counts; otherwise nothing is written.
      if (code != LBN_DBLCLK || !OpenSelectedFolder(c)) return;
      WriteBound(c, c.folder, u"DirectoryListBox1Change");
      RefreshLiveControls();
      if (c.tag == 1) SetTargetFolder(c.folder);
      ApplyRules();
      return;
    case ControlKind::DriveComboBox:
    case ControlKind::ShellCombo: {
      if (code != CBN_SELCHANGE) return;
      const Text path = SelectedPath(c);
      c.folder = path;
      WriteBound(c, path, c.Is(ControlKind::DriveComboBox) ? u"DriveComboBox1Change" : u"PTShellCombo1Change");
      RefreshLiveControls();
      if (c.tag == 1) SetTargetFolder(path);
      ApplyRules();
      return;
    }
    default:
      return;
  }
}

// Tab changes and shell tree expansion run before the suppression check, so they still work during
// the page's own updates. A link is followed only when events are not suppressed.
void TPoolTemplate::OnNotify(PageControl& c, const NMHDR& header) {
  if (c.Is(ControlKind::HtmlViewer) && header.code == EN_LINK) {
    if (!eventsSuppressed_) FollowHtmlLink(c, reinterpret_cast<const ENLINK&>(header));
    return;
  }
  if (c.Is(ControlKind::PageControl) && header.code == TCN_SELCHANGE) {
    ShowSelectedSheet(*this, c);
    return;
  }
  if (c.Is(ControlKind::ShellTree) && header.code == TVN_ITEMEXPANDINGW) {
    ExpandShellTreeNode(c, reinterpret_cast<const NMTREEVIEWW&>(header).itemNew.hItem);
    return;
  }
  if (eventsSuppressed_) return;
  if (c.Is(ControlKind::CheckListBox) && header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    // The XOR finds the state bits that changed, and a change in the state image bits is a toggled
    // check mark. A list with neither Tag 1 nor a Hint writes nothing here.
    if ((change.uChanged & LVIF_STATE) == 0) return;
    if (((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) != 0 && (c.tag == 1 || !c.hint.empty())) {
      // The component selector's marks go to the component model; other
      // check lists' checked items to the bound variable.
      if (c.tag == 1) OnComponentCheckListChange(c);
      else WriteBound(c, CheckedListItems(c), u"CheckListBox1ClickCheck");
      ApplyRules();
    }
    // When an item is newly selected on the Tag 1 selector, its text becomes the selected
    // component that the information texts describe.
    if ((change.uNewState & LVIS_SELECTED) != 0 && (change.uOldState & LVIS_SELECTED) == 0) {
      if (c.tag == 1) {
        selectedComponent_ = ListItems(c)[static_cast<size_t>(change.iItem)];
        RefreshInfoTexts();
      }
      ApplyRules();
    }
    return;
  }
  if ((c.Is(ControlKind::TreeView) || c.Is(ControlKind::ShellTree)) && header.code == TVN_SELCHANGEDW) {
    const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
    if (c.Is(ControlKind::ShellTree)) {
      const Text path = SelectedPath(c);
      c.folder = path;
      WriteBound(c, path, u"PTShellTree1Change");
      RefreshLiveControls();
      if (c.tag == 1) SetTargetFolder(path);
    } else {
      wchar_t buffer[1024] = {};
      TVITEMW item{};
      item.mask = TVIF_TEXT;
      item.hItem = change.itemNew.hItem;
      item.pszText = buffer;
      item.cchTextMax = static_cast<int>(std::size(buffer));
      SendMessageW(c.window, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
      WriteBound(c, FromWide(buffer), u"TreeView1Change");
      if (c.tag == 1) {
        Text path;
        // This walks from the selected node up to the root, putting each parent's text in front
        // with a backslash. For example, node "Docs" under "Main" gives "Main\Docs".
        for (HTREEITEM node = change.itemNew.hItem; node != nullptr; node = TreeView_GetParent(c.window, node)) {
          wchar_t part[1024] = {};
          TVITEMW data{};
          data.mask = TVIF_TEXT;
          data.hItem = node;
          data.pszText = part;
          data.cchTextMax = static_cast<int>(std::size(part));
          SendMessageW(c.window, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
          path = path.empty() ? FromWide(part) : FromWide(part) + u"\\" + path;
        }
        selectedComponent_ = path;
        RefreshInfoTexts();
      }
    }
    ApplyRules();
    return;
  }
  if (c.Is(ControlKind::ShellList)) {
    if (header.code == LVN_ITEMCHANGED) {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      // Only selected items count. A selected folder is not written here, only a file; folders are
      // written when a double click opens them.
      if ((change.uChanged & LVIF_STATE) == 0 || (change.uNewState & LVIS_SELECTED) == 0) return;
      const Text path = SelectedPath(c);
      if (!path.empty() && !PageFolderExists(path)) WriteBound(c, path, u"PTShellList1Change");
    } else if (header.code == NM_DBLCLK) {
      if (!OpenSelectedFolder(c)) return;
      WriteBound(c, c.folder, u"PTShellList1FolderChanged");
    } else {
      return;
    }
    RefreshLiveControls();
    if (c.tag == 1) SetTargetFolder(c.folder);
    ApplyRules();
  }
}

void TPoolTemplate::OnScroll(PageControl& c) {
  if (eventsSuppressed_ || !c.Is(ControlKind::TrackBar)) return;
  // The position is written as decimal text, so 7 gives "7".
  WriteBound(c, IntToText(static_cast<int>(SendMessageW(c.window, TBM_GETPOS, 0, 0))), u"TrackBar1Change");
  ApplyRules();
}

namespace {
// These name the window properties that keep, on a watched window, its former procedure and the
// watching page. The static EndOfTextWatch finds both through them.
constexpr wchar_t kPreviousProcedure[] = L"QuorvexPreviousProcedure";
constexpr wchar_t kWatchingPage[] = L"QuorvexWatchingPage";
}  // namespace

// The previous-procedure property marks a window as already watched, so a second call does not
// chain the watch onto itself. The immediate check lets a text too short to scroll count as read
// at once.
void TPoolTemplate::WatchEndOfText(PageControl& control) {
  if (GetPropW(control.window, kPreviousProcedure) == nullptr) {
    SetPropW(control.window, kWatchingPage, this);
    SetPropW(control.window, kPreviousProcedure,
             reinterpret_cast<HANDLE>(SetWindowLongPtrW(control.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EndOfTextWatch))));
  }
  CheckEndOfText(control);
}

void TPoolTemplate::UnwatchEndOfText(PageControl& control) {
  if (HANDLE previous = GetPropW(control.window, kPreviousProcedure)) {
    SetWindowLongPtrW(control.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    RemovePropW(control.window, kPreviousProcedure);
    RemovePropW(control.window, kWatchingPage);
  }
}

// The original procedure runs first, so the scroll position has moved before the check reads it.
// Without the property, the window falls back to DefWindowProcW.
LRESULT CALLBACK TPoolTemplate::EndOfTextWatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto previous = reinterpret_cast<WNDPROC>(GetPropW(window, kPreviousProcedure));
  auto* page = static_cast<TPoolTemplate*>(GetPropW(window, kWatchingPage));
  if (previous == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // On its last message, the window gets its original procedure back and loses both properties
  // before it is destroyed.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    RemovePropW(window, kPreviousProcedure);
    RemovePropW(window, kWatchingPage);
    return CallWindowProcW(previous, window, message, wParam, lParam);
  }
  const LRESULT result = CallWindowProcW(previous, window, message, wParam, lParam);
  // Keys, scroll-bar actions and the mouse wheel are what move the view. Both watched slots are
  // compared because one procedure serves the memo and the rich edit.
  if ((message == WM_KEYDOWN || message == WM_VSCROLL || message == WM_MOUSEWHEEL) && page != nullptr) {
    for (PageControl* watched : {page->watchedMemo_, page->watchedRichEdit_}) {
      if (watched != nullptr && watched->window == window) page->CheckEndOfText(*watched);
    }
  }
  return result;
}

// A licence read to its end lifts the viewer's maximum length to the
// largest, which a rule can test to enable Next.
void TPoolTemplate::CheckEndOfText(PageControl& control) {
  constexpr int64_t kReadToTheEnd = 2147483647;
  // The largest 32-bit value is the read mark. Once set, it is never cleared here, so later checks
  // return at once.
  if (control.maxLength == kReadToTheEnd) return;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  const bool hasBar = (GetWindowLongPtrW(control.window, GWL_STYLE) & WS_VSCROLL) != 0 &&
                      GetScrollInfo(control.window, SB_VERT, &info);
  // No vertical-bar style or no scroll info counts as being at the end. Example: nMax 99, nPage 40
  // and nPos 60 give 40 >= 39, which is at the end. With nPos 50, 40 >= 49 and 90 > 99 are both
  // false, so not yet.
  const bool atEnd = !hasBar || info.nMax - info.nPos < 0 || static_cast<int>(info.nPage) >= info.nMax - info.nPos ||
                     info.nPos + static_cast<int>(info.nPage) > info.nMax;
  if (!atEnd) return;
  control.maxLength = kReadToTheEnd;
  if (!eventsSuppressed_) ApplyRules();
}

namespace {

// Sizes as the information texts show them: bytes below 1 MiB, KB below
// 1 GiB, MB above, with thousands separated by commas.
Text SizeText(int64_t bytes) {
  // Negation is done unsigned, so the smallest int64 does not overflow. Example: 1,500,000 bytes
  // is at least 1,048,576 and below 1 GiB, so it shows 1500000 / 1024 = 1464, grouped as "1,464
  // KB".
  const bool negative = bytes < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);
  const TextView unit = magnitude < 0x100000 ? u"bytes" : magnitude < 0x40000000 ? u"KB" : u"MB";
  const uint64_t count = magnitude < 0x100000 ? magnitude : magnitude < 0x40000000 ? magnitude / 1024 : magnitude / 0x100000;
  const Text digits = IntToText(static_cast<int64_t>(count));
  Text grouped = negative ? u"-" : u"";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) grouped += u',';
    grouped += digits[i];
  }
  return grouped + u" " + Text(unit);
}

}  // namespace

void TPoolTemplate::RefreshInfoTexts() {
  // The space figures are computed only when some static text or glow label has a Tag from 2 to 6.
  bool wanted = false;
  for (const auto& control : controls_) {
    wanted = wanted || ((control->Is(ControlKind::StaticText) || control->Is(ControlKind::GlowLabel)) &&
                        control->tag >= 2 && control->tag <= 6);
  }
  if (!wanted) return;
  const ComponentModel& model = Components();
  const SpaceFigures figures = ComputeSpaceFigures(model, WindowsComponentSystem(), selectedComponent_);
  for (const auto& control : controls_) {
    if (!control->Is(ControlKind::StaticText) && !control->Is(ControlKind::GlowLabel)) continue;
    Text text;
    // Tag 2 shows the description, 3 the selected component's size, 4 the required space, 5 the
    // free space and 6 what remains. Any other tag skips the control and leaves its text as it is.
    switch (control->tag) {
      case 2:
        text = ReplaceAll(model.ComponentDescription(selectedComponent_), kNewlineMarker, u"\r\n");
        break;
      case 3:
        text = selectedComponent_.empty() ? Text() : SizeText(figures.componentSize);
        break;
      case 4:
        text = SizeText(figures.requiredSpace);
        break;
      case 5:
        // A free space that is unknown or negative shows as empty. The remaining space is shown
        // only when the free space is.
        text = figures.freeSpace && *figures.freeSpace >= 0 ? SizeText(*figures.freeSpace) : Text();
        break;
      case 6:
        text = figures.remainingSpace && figures.freeSpace && *figures.freeSpace >= 0 ? SizeText(*figures.remainingSpace) : Text();
        break;
      default:
        continue;
    }
    SetWindowTextW(control->window, Wide(text));
  }
}

// Puts variable values into Tag 100 controls that have a Hint. The earlier suppression state is
// restored rather than cleared, so a call made during suppression leaves it set.
void TPoolTemplate::RefreshLiveControls() {
  const bool wasSuppressed = eventsSuppressed_;
  eventsSuppressed_ = true;
  for (const auto& control : controls_) {
    if (control->tag != 100 || control->hint.empty()) continue;
    const Text name = BoundName(*control);
    if (!VariableExists(name)) continue;
    const Text value = ExpandPath(GetVariable(name));
    PageControl& c = *control;
    if (c.Is(ControlKind::Edit) || c.Is(ControlKind::MaskEdit)) {
      const Text shown = c.editMask.empty() ? value : MaskedText(ParseEditMask(c.editMask), value);
      // The text is set only when it differs, so an edit whose variable already matches what it
      // shows is not reset.
      if (TextOfWindow(c.window) != shown) SetWindowTextW(c.window, Wide(shown));
    } else if (c.Is(ControlKind::FileListBox)) {
      if (PageFileExists(value)) {
        // A file shows its folder with the trailing backslash, so "C:\App\setup.ini" lists
        // "C:\App\". A value with no backslash gives npos + 1 = 0 and an empty folder.
        const size_t cut = value.find_last_of(u'\\');
        ShowFolder(c, value.substr(0, cut + 1));
      } else if (PageFolderExists(value)) {
        ShowFolder(c, value);
      }
    } else if (c.Is(ControlKind::DirectoryListBox) || c.Is(ControlKind::ShellTree) || c.Is(ControlKind::ShellList) ||
               c.Is(ControlKind::ShellCombo)) {
      if (PageFolderExists(value)) ShowFolder(c, value);
    } else if (c.Is(ControlKind::DriveComboBox)) {
      // The first character is taken as a drive letter, so "D:\Data" selects "D:\".
      if (!value.empty() && PageFolderExists(value.substr(0, 1) + u":\\")) ShowFolder(c, value.substr(0, 1) + u":\\");
    }
  }
  eventsSuppressed_ = wasSuppressed;
}

}  // namespace quorvex

// The page's window at work: the messages its controls send become the
// value writers and click roles of the form, and the form's own window
// behaviour (system menu with the About box, closing as a cancel request,
// keyboard navigation, DPI changes).
#include "wizard/pool_template_windows.h"

#include <commctrl.h>
#include <richedit.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>

#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "engine/workers/cancel_question.h"
#include "platform/wide_text.h"
#include "wizard/page_windows.h"
#include "wizard/target_folder.h"

namespace quorvex {
namespace {

// Menu text appended once to the form's system menu in FormShow, under the command id
// kAboutCommand that WM_SYSCOMMAND answers with the About box.
constexpr TextView kAboutItem = u"About Quorvex Wizard...";

// Reads a window's text into a buffer one wider than the reported length, so the terminating zero
// fits. A failed read (copied 0 or negative) gives empty text. A null window also gives empty
// text.
Text WindowText(HWND window) {
  if (window == nullptr) return {};
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  return FromWide(text.c_str(), static_cast<size_t>(std::max(copied, 0)));
}

// True only when the path exists and is a directory. A missing path gives INVALID_FILE_ATTRIBUTES,
// and a plain file lacks the directory bit; both give false.
bool FolderExistsOnDisk(TextView folder) {
  const Text path(folder);
  const DWORD attributes = GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The shell's folder picker owned by the page: a file-system folder or "".
Text PickFolder(HWND owner) {
  // BIF_RETURNONLYFSDIRS keeps the picker to file-system folders, so a virtual item does not come
  // back as a pick.
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE picked = SHBrowseForFolderW(&browse);
  // The user cancelled the picker.
  if (picked == nullptr) return {};
  wchar_t path[MAX_PATH * 4] = {};
  const bool ok = SHGetPathFromIDListEx(picked, path, static_cast<DWORD>(std::size(path)), GPFIDL_DEFAULT);
  // The item list the shell allocated is freed before returning, whether or not a path could be
  // taken from it.
  CoTaskMemFree(picked);
  return ok ? FromWide(path) : Text();
}

// Case-insensitive, so "true" and "FALSE" count too. Any other text gives no value, which makes
// SetPropertyText skip the boolean properties for it.
std::optional<bool> BooleanText(TextView text) {
  if (EqualsIgnoreCase(text, u"True")) return true;
  if (EqualsIgnoreCase(text, u"False")) return false;
  return std::nullopt;
}

// File-system folder completion for an edit; skipped where shlwapi lacks it.
void AutoCompleteFolders(HWND edit) {
  using AutoComplete = HRESULT(WINAPI*)(HWND, DWORD);
  // Resolved once per process on first use. The module handle is kept, so the function pointer
  // stays usable. Where the export is absent, the pointer is null and every call does nothing.
  static const AutoComplete autoComplete = [] {
    HMODULE shlwapi = LoadLibraryW(L"shlwapi.dll");
    return shlwapi ? reinterpret_cast<AutoComplete>(reinterpret_cast<void*>(GetProcAddress(shlwapi, "SHAutoComplete"))) : nullptr;
  }();
  if (autoComplete) autoComplete(edit, SHACF_FILESYS_DIRS);
}

// The same spelling BooleanText accepts, so a value read through PropertyText can be written back
// unchanged.
Text DelphiBoolean(bool value) { return value ? u"True" : u"False"; }

// Kinds where Left and Right keys have a meaning of their own (caret, selection, tabs, position,
// tree nodes). When one of these has focus, PreTranslate leaves the arrows to it instead of
// turning them into Next or Back.
bool IsTextLike(const PageControl& c) {
  switch (c.type->kind) {
    case ControlKind::Edit: case ControlKind::MaskEdit: case ControlKind::Memo: case ControlKind::RichEdit:
    case ControlKind::ListBox: case ControlKind::ComboBox: case ControlKind::PageControl: case ControlKind::TrackBar:
    case ControlKind::UpDown: case ControlKind::CheckListBox: case ControlKind::TreeView: case ControlKind::HtmlViewer:
    case ControlKind::FlashFrame: case ControlKind::FileListBox: case ControlKind::DirectoryListBox:
    case ControlKind::DriveComboBox: case ControlKind::FilterComboBox: case ControlKind::ShellTree:
    case ControlKind::ShellList: case ControlKind::ShellCombo:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The page pointer comes from CreateWindow's creation parameter on WM_NCCREATE and is kept in
// GWLP_USERDATA. Messages sent before that find no page and go to DefWindowProcW. The window_
// check also routes messages to the default procedure once the destructor has cleared the user
// data.
LRESULT CALLBACK PageWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* page = reinterpret_cast<TPoolTemplate*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(page));
    page->window_ = window;
  }
  auto* page = reinterpret_cast<TPoolTemplate*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (page == nullptr || page->window_ != window) return DefWindowProcW(window, message, wParam, lParam);
  return page->HandleMessage(message, wParam, lParam);
}

TPoolTemplate::~TPoolTemplate() {
  if (window_) {
    // Cleared before DestroyWindow, so the messages sent while the window is destroyed never reach
    // this half-destroyed object.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  // Fonts and brushes are deleted only after the window and its controls are gone, so no live
  // control still uses them.
  for (const auto& control : controls_) {
    if (control->picture) DeleteObject(control->picture);
  }
  for (auto& entry : fonts_) DeleteObject(entry.second);
  if (backgroundBrush_) DeleteObject(backgroundBrush_);
}

// The colour from the definition, else the system button face.
COLORREF TPoolTemplate::FormBackground() const { return formColor_.value_or(GetSysColor(COLOR_BTNFACE)); }

// Fonts are cached in a linear list keyed on face, height, weight, style and charset. Equal
// designs share one handle, and every handle is freed in the destructor.
HFONT TPoolTemplate::FontFor(const FontDesign& font) {
  for (const auto& [design, handle] : fonts_) {
    if (design.face == font.face && design.height == font.height && design.bold == font.bold &&
        design.italic == font.italic && design.underline == font.underline && design.strikeOut == font.strikeOut &&
        design.charset == font.charset) {
      return handle;
    }
  }
  // The old bitmap face does not scale; its outline successor looks the same at 96 DPI.
  const Text face = EqualsIgnoreCase(font.face, u"MS Sans Serif") ? Text(u"MS Shell Dlg 2") : font.face;
  // The design height is scaled from the definition's pixels per inch to the current DPI. For
  // example, height -12 designed at 96 and shown at 144 becomes MulDiv(-12, 144, 96) = -18.
  HFONT handle = CreateFontW(MulDiv(font.height, static_cast<int>(dpi_), designPixelsPerInch_), 0, 0, 0,
                             font.bold ? FW_BOLD : FW_NORMAL, font.italic, font.underline, font.strikeOut,
                             static_cast<DWORD>(font.charset.value_or(DEFAULT_CHARSET)), OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, Wide(face));
  fonts_.emplace_back(font, handle);
  return handle;
}

// Case-insensitive. The first control with the name wins; null when none has it.
PageControl* TPoolTemplate::FindControl(TextView name) {
  for (const auto& control : controls_) {
    if (EqualsIgnoreCase(control->name, name)) return control.get();
  }
  return nullptr;
}

void TPoolTemplate::Show() {
  // FormShow runs before the window appears, so the system menu item, the target snapshot and the
  // autocompletion are ready when the user sees the page.
  FormShow();
  // Cleared so the modal loop does not read a result left over from an earlier showing of this
  // page.
  pendingResult_ = kPageNoResult;
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  // With a null start, GetNextDlgTabItem gives the first tab stop. A page without one keeps the
  // focus where it was.
  if (HWND first = GetNextDlgTabItem(window_, nullptr, FALSE)) SetFocus(first);
}

void TPoolTemplate::Hide() {
  // Raised only while the window hides, so a WM_CLOSE arriving in that time is not turned into the
  // cancel question.
  mayClose_ = true;
  ShowWindow(window_, SW_HIDE);
  mayClose_ = false;
}

void TPoolTemplate::FormShow() {
  // aboutAdded_ outlives one showing, so a page shown again does not get a second separator and
  // About item.
  if (!aboutAdded_) {
    if (HMENU menu = GetSystemMenu(window_, FALSE)) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuW(menu, MF_STRING, kAboutCommand, Wide(Text(kAboutItem)));
    }
    aboutAdded_ = true;
  }
  // The target folder as it stood when the page appeared, or empty when TARGETDIR is not defined.
  // SetTargetFolder later builds a picked target from this and its tail.
  targetAtShow_ = VariableExists(u"TARGETDIR") ? ExpandPath(GetVariable(u"TARGETDIR")) : Text();
  targetTail_ = TargetTail(targetAtShow_, FolderExistsOnDisk);
  for (const auto& control : controls_) {
    // Folder completion goes to Tag 2 edits (the ones SetTargetFolder fills) and to Tag 100 edits
    // whose Hint names another control on this page.
    if (control->Is(ControlKind::Edit) &&
        (control->tag == 2 || (control->tag == 100 && !control->hint.empty() && FindControl(control->hint)))) {
      AutoCompleteFolders(control->window);
    }
  }
}

bool TPoolTemplate::PreTranslate(MSG& message) {
  // Messages for other windows are left to their own loop; false tells the caller to dispatch them
  // normally.
  if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
  if (message.message == WM_KEYDOWN && (message.wParam == VK_RIGHT || message.wParam == VK_LEFT) && !eventsSuppressed_) {
    const HWND focus = GetFocus();
    PageControl* focused = nullptr;
    for (const auto& control : controls_) {
      // The loop keeps the last control whose window, inner window or any descendant has the
      // focus.
      if (control->window == focus || control->inner == focus || IsChild(control->window, focus)) focused = control.get();
    }
    if (focused == nullptr || !IsTextLike(*focused)) {
      // Right looks for an enabled Tag 1 click-role control (Next), Left for Tag 2 (Back). The key
      // is swallowed and the pending result set as if that button were clicked. Without such a
      // control the key falls through to IsDialogMessageW.
      const int64_t wanted = message.wParam == VK_RIGHT ? 1 : 2;
      for (const auto& control : controls_) {
        if (control->type->clickRole && control->tag == wanted && IsWindowEnabled(control->window)) {
          pendingResult_ = wanted == 1 ? kPageNext : kPageBack;
          return true;
        }
      }
    }
  }
  // Handles Tab navigation and turns Enter and Esc into WM_COMMAND with IDOK and IDCANCEL, which
  // HandleMessage maps to the default and cancel controls.
  return IsDialogMessageW(window_, &message) != FALSE;
}

LRESULT TPoolTemplate::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const UINT id = LOWORD(wParam);
      // Enter and Esc go to the first enabled control marked default or cancel. When none is
      // enabled, the key does nothing.
      if (id == IDOK || id == IDCANCEL) {
        for (const auto& control : controls_) {
          if ((id == IDOK ? control->isDefault : control->isCancel) && IsWindowEnabled(control->window)) {
            ClickRole(*control);
            return 0;
          }
        }
        return 0;
      }
      for (const auto& control : controls_) {
        // Ordinary control notifications are dispatched by control id; the high word of wParam
        // carries the notification code.
        if (control->id == static_cast<int>(id)) {
          OnCommand(*control, HIWORD(wParam));
          break;
        }
      }
      return 0;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      for (const auto& control : controls_) {
        if (control->id == static_cast<int>(header->idFrom)) {
          // The component tree sees the notification first. When it takes it, 1 is returned to the
          // control, and OnNotify does not run.
          if (OnComponentTreeNotify(*control, *header)) return 1;
          OnNotify(*control, *header);
          break;
        }
      }
      return 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      for (const auto& control : controls_) {
        // lParam is the scrolling control's own window (track bar or up-down). Every control with
        // that window gets OnScroll.
        if (control->window == reinterpret_cast<HWND>(lParam)) OnScroll(*control);
      }
      return 0;
    case DM_GETDEFID:
      for (const auto& control : controls_) {
        // Answers IsDialogMessageW's question for the default button with the first control marked
        // default. A zero answer means the page has none.
        if (control->isDefault) return MAKELRESULT(control->id, DC_HASDEFID);
      }
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      const HWND child = reinterpret_cast<HWND>(lParam);
      const HDC dc = reinterpret_cast<HDC>(wParam);
      for (const auto& control : controls_) {
        if (control->window != child && control->inner != child) continue;
        // Edits, memos and mask edits keep the system's colours.
        if (control->Is(ControlKind::Edit) || control->Is(ControlKind::Memo) || control->Is(ControlKind::MaskEdit)) break;
        // A control with an inner window paints on its own background; any other control takes its
        // container's.
        const COLORREF background = BackgroundOf(*this, control->inner ? control.get() : control->parent);
        // A design colour of the control's own applies only to controls without an inner window.
        const COLORREF own = control->color && !control->inner ? *control->color : background;
        SetTextColor(dc, control->font.color.value_or(GetSysColor(COLOR_BTNTEXT)));
        SetBkColor(dc, own);
        // Only the last brush is kept. It is freed by the next colour message or by the
        // destructor.
        if (backgroundBrush_) DeleteObject(backgroundBrush_);
        backgroundBrush_ = CreateSolidBrush(own);
        return reinterpret_cast<LRESULT>(backgroundBrush_);
      }
      return DefWindowProcW(window_, message, wParam, lParam);
    }
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window_, &client);
      // The whole client area is filled with the form colour. Returning 1 tells the system the
      // background is erased.
      HBRUSH brush = CreateSolidBrush(FormBackground());
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      DeleteObject(brush);
      return 1;
    }
    case WM_SYSCOMMAND:
      // Only the About item is handled here. The move, size and close commands go on to
      // DefWindowProcW.
      if ((wParam & 0xFFF0) == kAboutCommand || wParam == kAboutCommand) {
        ShowAbout();
        return 0;
      }
      return DefWindowProcW(window_, message, wParam, lParam);
    case WM_CLOSE:
      // Only the engine closes a page; the user's close asks to cancel.
      if (!mayClose_) ConfirmCancel(window_);
      return 0;
    case WM_DPICHANGED: {
      // The low word of wParam is the new horizontal DPI. Layout runs before the resize so fonts
      // and positions already match the new scale.
      dpi_ = LOWORD(wParam);
      LayoutPageWindows(*this);
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void TPoolTemplate::ShowAbout() {
  const Text text = u"Quorvex Wizard\r\n\r\nThe wizard pages of the Quorvex setup engine.\r\n"
                    u"Quorvex is a scripted setup engine for Windows.";
  MessageBoxW(window_, Wide(text), L"About Quorvex Wizard", MB_OK | MB_ICONINFORMATION);
}

void TPoolTemplate::ConfirmCancel(HWND disable) {
  // The page's caption titles the question.
  const Text caption = WindowText(window_);
  // The work behind the page holds while the user decides, so a Yes
  // finds it where the question found it.
  CancelQuestionScope question;
  // MB_DEFBUTTON2 makes No the default, so Enter on the question does not cancel.
  if (MessageBoxW(window_, L"Are you sure you want to cancel?", Wide(caption),
                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    return;
  }
  // ZARP_IsCancelled is what ReadCancel reports and forwards to the workers.
  SetVariable(u"ZARP_IsCancelled", u"TRUE", u"ShowDesign");
  question.Answer(true);
  // The clicked Cancel button is disabled so it cannot ask again. A cancel from WM_CLOSE passes
  // the form window, which stays enabled.
  if (disable != window_) EnableWindow(disable, FALSE);
  pendingResult_ = kPageCancel;
}

void TPoolTemplate::ClickRole(PageControl& control) {
  // Cleared first, so a click with a role that sets no result leaves none pending.
  pendingResult_ = kPageNoResult;
  switch (control.tag) {
    case 1:
      pendingResult_ = kPageNext;
      break;
    case 2:
      pendingResult_ = kPageBack;
      break;
    case 3:
      ConfirmCancel(control.window);
      break;
    case 4:
      // Cancelling the picker returns empty text and changes nothing.
      if (const Text folder = PickFolder(window_); !folder.empty()) SetTargetFolder(folder);
      break;
    case 5:
      // The control's name tells the modal loop which custom button ended the page.
      customResult_ = control.name;
      pendingResult_ = kPageCustom;
      break;
    case 6:
      // The picked folder goes into the variable named after the clicked control.
      if (const Text folder = PickFolder(window_); !folder.empty()) SetFolderVariable(folder, control.name);
      break;
    default:
      break;
  }
  // Rules run after every click, including those whose tag has no role.
  ApplyRules();
}

Text TPoolTemplate::BoundName(const PageControl& control) const {
  // The Hint either holds a form that VariableNameOf reduces to a name, or is the name itself.
  // Either way it is upper-cased, so a Hint of mydir binds MYDIR.
  const Text name = VariableNameOf(control.hint);
  return UpperText(name.empty() ? control.hint : name);
}

void TPoolTemplate::WriteBound(const PageControl& control, TextView value, TextView origin) {
  // A control without a Hint is bound to nothing, and its values are not stored.
  if (control.hint.empty()) return;
  SetVariable(BoundName(control), value, origin);
}

void TPoolTemplate::SetTargetFolder(TextView folder) {
  // The picked folder is combined with the target and tail captured in FormShow.
  const Text target = PickedTargetFolder(folder, targetAtShow_, targetTail_);
  for (const auto& control : controls_) {
    if (!control->Is(ControlKind::Edit) || control->tag != 2) continue;
    // The edit's change handler stores the text into its bound variable.
    SetWindowTextW(control->window, Wide(target));
    // While events are suppressed the change handler does not store the text, so it is written to
    // the bound variable here under the handler's origin.
    if (eventsSuppressed_) WriteBound(*control, target, u"Edit1Change");
  }
  RefreshInfoTexts();
  ApplyRules();
}

void TPoolTemplate::SetFolderVariable(TextView folder, TextView controlName) {
  Text value(folder);
  if (value.empty() || value.back() != u'\\') value += u'\\';
  SetVariable(UpperText(controlName), value, u"SetCustomDirectoryEditText");
  RefreshInfoTexts();
  RefreshLiveControls();
  ApplyRules();
}

void TPoolTemplate::ApplyRules() { ApplyPropertyRules(rules_, *this); }

std::optional<Text> TPoolTemplate::PropertyText(TextView component, TextView property) const {
  // The form itself answers only Caption.
  if (EqualsIgnoreCase(component, formName_)) {
    if (EqualsIgnoreCase(property, u"Caption")) return WindowText(window_);
    return std::nullopt;
  }
  const PageControl* found = nullptr;
  for (const auto& control : controls_) {
    // No break: with duplicate names the last matching control answers.
    if (EqualsIgnoreCase(control->name, component)) found = control.get();
  }
  if (found == nullptr) return std::nullopt;
  const PageControl& c = *found;
  const HWND value = c.ValueWindow();
  // Value properties are read from ValueWindow. Enabled and Visible are read from the outer
  // window.
  if (EqualsIgnoreCase(property, u"Caption") || EqualsIgnoreCase(property, u"Text")) return WindowText(value);
  if (EqualsIgnoreCase(property, u"Checked")) return DelphiBoolean(SendMessageW(value, BM_GETCHECK, 0, 0) == BST_CHECKED);
  if (EqualsIgnoreCase(property, u"Enabled")) return DelphiBoolean(IsWindowEnabled(c.window) != FALSE);
  // Tests only the control's own WS_VISIBLE style. A control on a hidden sheet still reads True.
  if (EqualsIgnoreCase(property, u"Visible")) return DelphiBoolean((GetWindowLongPtrW(c.window, GWL_STYLE) & WS_VISIBLE) != 0);
  if (EqualsIgnoreCase(property, u"MaxLength")) return IntToText(c.maxLength);
  if (EqualsIgnoreCase(property, u"Tag")) return IntToText(c.tag);
  if (EqualsIgnoreCase(property, u"Hint")) return c.hint;
  if (EqualsIgnoreCase(property, u"Name")) return c.name;
  if (EqualsIgnoreCase(property, u"ReadOnly")) return DelphiBoolean(c.readOnly);
  if (EqualsIgnoreCase(property, u"ItemIndex")) {
    // No selection gives -1.
    if (c.Is(ControlKind::ComboBox)) return IntToText(static_cast<int>(SendMessageW(value, CB_GETCURSEL, 0, 0)));
    if (c.Is(ControlKind::ListBox)) return IntToText(static_cast<int>(SendMessageW(value, LB_GETCURSEL, 0, 0)));
  }
  if (EqualsIgnoreCase(property, u"Position")) {
    if (c.Is(ControlKind::TrackBar)) return IntToText(static_cast<int>(SendMessageW(value, TBM_GETPOS, 0, 0)));
    if (c.Is(ControlKind::ProgressBar) || c.Is(ControlKind::Gauge)) {
      return IntToText(static_cast<int>(SendMessageW(value, PBM_GETPOS, 0, 0)));
    }
    if (c.Is(ControlKind::UpDown)) return IntToText(static_cast<int>(SendMessageW(value, UDM_GETPOS32, 0, 0)));
  }
  // An unknown property, or ItemIndex or Position on another kind, gives no value.
  return std::nullopt;
}

bool TPoolTemplate::SetPropertyText(TextView component, TextView property, TextView text) {
  if (EqualsIgnoreCase(component, formName_) && EqualsIgnoreCase(property, u"Caption")) {
    return SetWindowTextW(window_, Wide(Text(text))) != FALSE;
  }
  PageControl* found = FindControl(component);
  if (found == nullptr) return false;
  PageControl& c = *found;
  const HWND value = c.ValueWindow();
  // The boolean properties need True or False. Other text skips them and reaches the integer
  // parse. For example, Checked with "1" ends as false, because no integer property is named
  // Checked.
  const std::optional<bool> flag = BooleanText(text);
  if (EqualsIgnoreCase(property, u"Caption") || EqualsIgnoreCase(property, u"Text")) {
    return SetWindowTextW(value, Wide(Text(text))) != FALSE;
  }
  if (EqualsIgnoreCase(property, u"Checked") && flag) {
    SendMessageW(value, BM_SETCHECK, *flag ? BST_CHECKED : BST_UNCHECKED, 0);
    return true;
  }
  if (EqualsIgnoreCase(property, u"Enabled") && flag) {
    EnableWindow(c.window, *flag);
    // A wrapped control is enabled or disabled together with its inner window.
    if (c.inner) EnableWindow(c.inner, *flag);
    return true;
  }
  if (EqualsIgnoreCase(property, u"Visible") && flag) {
    // SW_SHOWNA shows the control without taking the activation.
    ShowWindow(c.window, *flag ? SW_SHOWNA : SW_HIDE);
    return true;
  }
  if (EqualsIgnoreCase(property, u"ReadOnly") && flag) {
    c.readOnly = *flag;
    SendMessageW(value, EM_SETREADONLY, *flag, 0);
    return true;
  }
  if (!IsIntegerText(text)) return false;
  const int64_t number = std::stoll(TextToUtf8(text));
  if (EqualsIgnoreCase(property, u"MaxLength")) {
    // The stored number is kept as given; only the limit sent to the edit is clamped. For example,
    // -5 sends 0.
    c.maxLength = number;
    if (c.Is(ControlKind::Edit) || c.Is(ControlKind::MaskEdit) || c.Is(ControlKind::Memo)) {
      SendMessageW(value, EM_LIMITTEXT, static_cast<WPARAM>(std::clamp<int64_t>(number, 0, 0x7FFFFFFE)), 0);
    }
    return true;
  }
  if (EqualsIgnoreCase(property, u"Tag")) {
    c.tag = number;
    return true;
  }
  if (EqualsIgnoreCase(property, u"ItemIndex")) {
    // Any kind accepts ItemIndex and reports true; only combo and list boxes act on it.
    if (c.Is(ControlKind::ComboBox)) SendMessageW(value, CB_SETCURSEL, static_cast<WPARAM>(number), 0);
    if (c.Is(ControlKind::ListBox)) SendMessageW(value, LB_SETCURSEL, static_cast<WPARAM>(number), 0);
    return true;
  }
  if (EqualsIgnoreCase(property, u"Position")) {
    // A TRUE wParam makes the track bar redraw at the new position.
    if (c.Is(ControlKind::TrackBar)) SendMessageW(value, TBM_SETPOS, TRUE, static_cast<LPARAM>(number));
    if (c.Is(ControlKind::ProgressBar) || c.Is(ControlKind::Gauge)) SendMessageW(value, PBM_SETPOS, static_cast<WPARAM>(number), 0);
    if (c.Is(ControlKind::UpDown)) SendMessageW(value, UDM_SETPOS32, 0, static_cast<LPARAM>(number));
    return true;
  }
  return false;
}

}  // namespace quorvex

/*
 * Builds a modal five-button prompt from a dialog template assembled in memory.
 * ShowFiveButtonPrompt writes the template with an icon, a static text and the kButtons entries,
 * all at zero size. It passes the converted message in a PromptState through
 * DialogBoxIndirectParamW. PromptProcedure then fills and lays out the controls on WM_INITDIALOG,
 * once the template's font can be measured. The pressed id comes back through EndDialog and is
 * mapped to a PromptButton through the same kButtons table.
 */
#include "native/native_prompt_dialog_windows.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/wide_text.h"

namespace quorvex {
namespace {

constexpr int kIconId = 100;
constexpr int kTextId = 101;
// The two "to All" ids lie above the standard IDYES, IDNO and IDCANCEL values, so no two buttons
// share an id.
constexpr int kNoToAllId = 1001;
constexpr int kYesToAllId = 1002;

struct ButtonSpec {
  int id;
  const wchar_t* text;
  PromptButton answer;
};

// The order here is the order in which the buttons are created, tabbed through and placed from
// left to right; each ampersand marks the following letter as an access key.
constexpr std::array<ButtonSpec, 5> kButtons = {{
    {IDYES, L"&Yes", PromptButton::Yes},
    {IDNO, L"&No", PromptButton::No},
    {IDCANCEL, L"Cancel", PromptButton::Cancel},
    {kNoToAllId, L"N&o to All", PromptButton::NoToAll},
    {kYesToAllId, L"Yes to &All", PromptButton::YesToAll},
}};

// A dialog template in memory: the header, then each item DWORD-aligned.
class DialogTemplate {
 public:
  // The fields follow DLGTEMPLATE order. itemCount becomes cdit and must equal the number of
  // AddItem calls, or the dialog manager misreads the items.
  DialogTemplate(const std::wstring& caption, int itemCount) {
    Align();
    AddDword(DS_MODALFRAME | DS_SETFONT | DS_SETFOREGROUND | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    AddDword(0);  // extended style
    words_.push_back(static_cast<WORD>(itemCount));
    for (int i = 0; i < 4; ++i) words_.push_back(0);  // x, y, cx, cy: laid out when shown
    words_.push_back(0);                               // no menu
    words_.push_back(0);                               // the standard dialog class
    AddText(caption);
    // Point size of the face name below; this field and the name are present because of
    // DS_SETFONT.
    words_.push_back(8);
    AddText(L"MS Shell Dlg");
  }

  // classAtom: 0x0080 button, 0x0082 static.
  void AddItem(DWORD style, int id, WORD classAtom, const std::wstring& text) {
    // Each DLGITEMTEMPLATE must start on a DWORD boundary. Further on, the 0xFFFF word says that
    // an ordinal class atom follows instead of a class name.
    Align();
    AddDword(style | WS_CHILD | WS_VISIBLE);
    AddDword(0);
    for (int i = 0; i < 4; ++i) words_.push_back(0);
    words_.push_back(static_cast<WORD>(id));
    words_.push_back(0xFFFF);
    words_.push_back(classAtom);
    AddText(text);
    words_.push_back(0);  // no creation data
  }

  // The pointer is valid only until words_ grows again, so every item must be added before Get is
  // called.
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Align() {
    // The size is counted in WORDs: an odd count means the next write would fall on a 2-byte
    // boundary, so one padding word realigns it to 4.
    if (words_.size() % 2 != 0) words_.push_back(0);
  }
  void AddDword(DWORD value) {
    // Low word first, which is the little-endian layout of a DWORD in memory.
    words_.push_back(LOWORD(value));
    words_.push_back(HIWORD(value));
  }
  void AddText(const std::wstring& text) {
    words_.insert(words_.end(), text.begin(), text.end());
    words_.push_back(0);
  }
  std::vector<WORD> words_;
};

struct PromptState {
  std::wstring text;
  PromptIcon icon;
};

// A line break as the message's author wrote it (a lone carriage return
// included) shows as one.
std::wstring DisplayText(TextView text) {
  std::wstring shown;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = static_cast<wchar_t>(text[i]);
    // Example: "a\rb\r\nc\nd" becomes "a\r\nb\r\nc\r\nd". The \n of a \r\n pair is skipped so that
    // the pair gives one break.
    if (c == L'\r') {
      shown += L"\r\n";
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c == L'\n') {
      shown += L"\r\n";
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

// DT_CALCRECT makes DrawTextW return the size instead of drawing: the bounds start maxWidth wide,
// and the call sets the height and width the text needs. The old font is selected back before the
// DC is released.
SIZE TextExtent(HWND window, HFONT font, const std::wstring& text, int maxWidth, UINT flags) {
  HDC dc = GetDC(window);
  HGDIOBJ previous = SelectObject(dc, font);
  RECT bounds{0, 0, maxWidth, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds, flags | DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
}

// Lays the controls out for the message: icon left, text beside it, the
// buttons in a row below, the dialog centred on its owner or the screen.
void LayOut(HWND dialog, const PromptState& state) {
  const HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  constexpr int kMargin = 12, kIconSize = 32, kGap = 6, kButtonHeight = 23, kMaxTextWidth = 520;
  const SIZE textSize = TextExtent(dialog, font, state.text, kMaxTextWidth, DT_WORDBREAK | DT_EXPANDTABS);
  // Every button gets the width of the widest caption plus 24 pixels, and never less than 75.
  int buttonWidth = 75;
  for (const ButtonSpec& button : kButtons) {
    buttonWidth = std::max<int>(buttonWidth, TextExtent(dialog, font, button.text, 1000, DT_SINGLELINE).cx + 24);
  }
  // Example: five buttons 75 wide with four gaps of 6 give 399 pixels.
  const int buttonsWidth = static_cast<int>(kButtons.size()) * buttonWidth + (static_cast<int>(kButtons.size()) - 1) * kGap;
  const int textLeft = kMargin + kIconSize + kMargin;
  // textLeft is 12 + 32 + 12 = 56. A text 300 wide gives max(356, 399) + 24 = 423, so the buttons
  // start at (423 - 399) / 2 = 12.
  const int clientWidth = std::max(textLeft + static_cast<int>(textSize.cx), buttonsWidth) + 2 * kMargin;
  const int bodyHeight = std::max<int>(kIconSize, textSize.cy);
  // One 13-pixel line gives a body of 32, buttonsTop = 12 + 32 + 24 = 68 and clientHeight = 68 +
  // 23 + 12 = 103.
  const int buttonsTop = kMargin + bodyHeight + 2 * kMargin;
  const int clientHeight = buttonsTop + kButtonHeight + kMargin;

  MoveWindow(GetDlgItem(dialog, kIconId), kMargin, kMargin, kIconSize, kIconSize, FALSE);
  // Text shorter than the icon is centred on it vertically; taller text starts at the top margin
  // because the offset is clamped at 0.
  MoveWindow(GetDlgItem(dialog, kTextId), textLeft, kMargin + std::max(0, (kIconSize - static_cast<int>(textSize.cy)) / 2),
             textSize.cx + 2, textSize.cy, FALSE);
  int left = (clientWidth - buttonsWidth) / 2;
  for (const ButtonSpec& button : kButtons) {
    MoveWindow(GetDlgItem(dialog, button.id), left, buttonsTop, buttonWidth, kButtonHeight, FALSE);
    left += buttonWidth + kGap;
  }

  RECT frame{0, 0, clientWidth, clientHeight};
  // Converts the client size into the outer window size for the dialog's own styles, adding the
  // caption and frame.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  RECT area{};
  HWND owner = GetWindow(dialog, GW_OWNER);
  // With no owner, or an owner whose rectangle cannot be read, the dialog is centred in the work
  // area instead.
  if (owner == nullptr || !GetWindowRect(owner, &area)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  SetWindowPos(dialog, HWND_TOP, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, width, height, 0);
}

// IDCANCEL is also what Escape and the close box send, so both end up on the Cancel entry.
INT_PTR CALLBACK PromptProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto& state = *reinterpret_cast<const PromptState*>(lParam);
      SetDlgItemTextW(dialog, kTextId, state.text.c_str());
      constexpr WORD kErrorIcon = 32513, kQuestionIcon = 32514;  // IDI_ERROR, IDI_QUESTION
      // Stock icons loaded with a null instance are shared system icons and are not destroyed
      // here.
      const HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(state.icon == PromptIcon::Error ? kErrorIcon : kQuestionIcon));
      SendDlgItemMessageW(dialog, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
      LayOut(dialog, state);
      MessageBeep(state.icon == PromptIcon::Error ? MB_ICONERROR : MB_ICONQUESTION);
      SetFocus(GetDlgItem(dialog, IDYES));
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      for (const ButtonSpec& button : kButtons) {
        if (LOWORD(wParam) == button.id) {
          EndDialog(dialog, button.id);
          return TRUE;
        }
      }
      // Other commands, such as notifications from the static controls, are left to the dialog
      // manager.
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

PromptButton ShowFiveButtonPrompt(HWND owner, TextView caption, TextView text, PromptIcon icon) {
  // Two items (the icon and the text) plus the five buttons match the AddItem calls that follow.
  DialogTemplate dialog(WideCopy(caption), 2 + static_cast<int>(kButtons.size()));
  dialog.AddItem(SS_ICON, kIconId, 0x0082, L"");
  dialog.AddItem(SS_LEFT | SS_NOPREFIX, kTextId, 0x0082, L"");
  for (const ButtonSpec& button : kButtons) {
    // Only Yes gets BS_DEFPUSHBUTTON, so Enter answers Yes.
    const DWORD style = WS_TABSTOP | (button.id == IDYES ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    dialog.AddItem(style, button.id, 0x0080, button.text);
  }
  PromptState state{DisplayText(text), icon};
  // A dialog that fails to open returns 0 or -1, which matches no kButtons id, so the loop below
  // falls through to Cancel.
  const INT_PTR pressed = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), owner, &PromptProcedure,
                                                  reinterpret_cast<LPARAM>(&state));
  for (const ButtonSpec& button : kButtons) {
    if (pressed == button.id) return button.answer;
  }
  return PromptButton::Cancel;
}

}  // namespace quorvex

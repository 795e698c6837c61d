/*
 * Subclasses an edit window so typing, Backspace, Delete, cut, clear and paste act on an edit mask
 * and not on the raw text. AttachEditMask creates a MaskedEdit with the parsed mask, the replaced
 * window procedure and the full-mask callback, and stores it as a window property.
 * MaskedEditProcedure reads that property on each message and frees it on WM_NCDESTROY. Each edit
 * puts the text into the mask's shape with MaskedText, applies a mask helper at the selection and
 * writes text and caret back through Show.
 */
#include "wizard/page_mask_edit_windows.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace quorvex {
namespace {

constexpr wchar_t kMaskProperty[] = L"QuorvexEditMask";

// Owned by its edit window: created in AttachEditMask and deleted on WM_NCDESTROY.
struct MaskedEdit {
  EditMask mask;
  WNDPROC previous = nullptr;
  std::function<void()> onFull;
};

Text ShownText(HWND edit) {
  const int length = GetWindowTextLengthW(edit);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(edit, text.data(), length + 1);
  return FromWide(text.c_str(), static_cast<size_t>(copied > 0 ? copied : 0));
}

std::pair<size_t, size_t> Selection(HWND edit) {
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

void Show(HWND edit, const Text& shown, size_t caret) {
  // Sets the text only when it differs, so a caret-only change sends no new text to the edit.
  if (ShownText(edit) != shown) SetWindowTextW(edit, Wide(shown));
  SendMessageW(edit, EM_SETSEL, caret, caret);
}

// Characters typed at the selection: it is blanked first, then each
// character that fits fills the next open position.
void TypeText(HWND edit, const MaskedEdit& state, std::u16string_view characters) {
  // Puts the text into the mask's shape first, so positions line up with the mask.
  Text shown = MaskedText(state.mask, ShownText(edit));
  auto [start, end] = Selection(edit);
  if (end > start) EraseRange(state.mask, shown, start, end);
  size_t caret = start;
  bool refused = false;
  for (const char16_t c : characters) {
    // Control characters, such as the CR LF in pasted text, are skipped silently; one beep covers
    // all refused characters.
    if (c >= 0x20 && !TypeIntoMask(state.mask, shown, caret, c)) refused = true;
  }
  if (refused) MessageBeep(MB_OK);
  Show(edit, shown, caret);
}

Text ClipboardText(HWND owner) {
  Text text;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = FromWide(wide);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

bool IsNavigationKey(WPARAM key) {
  switch (key) {
    case VK_TAB: case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_HOME: case VK_END:
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
      return true;
    default:
      return false;
  }
}

LRESULT CALLBACK MaskedEditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = static_cast<MaskedEdit*>(GetPropW(edit, kMaskProperty));
  if (state == nullptr) return DefWindowProcW(edit, message, wParam, lParam);
  // Copied because WM_NCDESTROY deletes the state before the last call needs it.
  const WNDPROC previous = state->previous;
  const bool readOnly = (GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0;
  switch (message) {
    case WM_CHAR:
      // A read-only edit passes typing to the original procedure.
      if (readOnly) break;
      if (wParam == VK_BACK) {
        Text shown = MaskedText(state->mask, ShownText(edit));
        auto [start, end] = Selection(edit);
        // With no selection, the character before the caret is erased and the caret moves with it.
        size_t caret = start;
        if (end > start) EraseRange(state->mask, shown, start, end);
        else EraseBeforeCaret(state->mask, shown, caret);
        Show(edit, shown, caret);
        return 0;
      }
      if (wParam >= 0x20) {
        const char16_t typed = static_cast<char16_t>(wParam);
        TypeText(edit, *state, std::u16string_view(&typed, 1));
        return 0;
      }
      break;  // Ctrl+C, Ctrl+V, Ctrl+X become the messages below
    case WM_KEYDOWN:
      if (wParam == VK_DELETE && !readOnly) {
        Text shown = MaskedText(state->mask, ShownText(edit));
        const auto [start, end] = Selection(edit);
        EraseRange(state->mask, shown, start, end);
        Show(edit, shown, start);
        return 0;
      }
      break;
    case WM_PASTE:
      if (!readOnly) TypeText(edit, *state, ClipboardText(edit));
      return 0;
    case WM_CUT:
    case WM_CLEAR: {
      if (readOnly) return 0;
      // The original procedure copies the selection to the clipboard before the mask erases it.
      if (message == WM_CUT) CallWindowProcW(previous, edit, WM_COPY, 0, 0);
      Text shown = MaskedText(state->mask, ShownText(edit));
      const auto [start, end] = Selection(edit);
      if (end > start) EraseRange(state->mask, shown, start, end);
      Show(edit, shown, start);
      return 0;
    }
    case WM_KEYUP: {
      // The original procedure runs first, so the caret is where the key left it.
      const LRESULT result = CallWindowProcW(previous, edit, message, wParam, lParam);
      const auto [start, end] = Selection(edit);
      // A collapsed caret at or past the last position means the mask is full; navigation keys are
      // excluded so moving around a full edit does not fire onFull.
      if (start == end && start >= state->mask.positions.size() && !IsNavigationKey(wParam) && state->onFull) {
        state->onFull();
      }
      return result;
    }
    case WM_NCDESTROY:
      // Restores the original procedure and frees the state, since this is the window's last
      // message.
      SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
      RemovePropW(edit, kMaskProperty);
      delete state;
      return CallWindowProcW(previous, edit, message, wParam, lParam);
    default:
      break;
  }
  return CallWindowProcW(previous, edit, message, wParam, lParam);
}

}  // namespace

void AttachEditMask(PageControl& edit, std::function<void()> onFull) {
  // A second attach only replaces onFull; the mask is not parsed again.
  if (auto* state = static_cast<MaskedEdit*>(GetPropW(edit.window, kMaskProperty))) {
    state->onFull = std::move(onFull);
    return;
  }
  auto* state = new MaskedEdit{ParseEditMask(edit.editMask), nullptr, std::move(onFull)};
  // The property is set before the procedure is replaced, so the new procedure finds its state.
  SetPropW(edit.window, kMaskProperty, state);
  state->previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(edit.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MaskedEditProcedure)));
}

void FocusNextInTabOrder(const std::vector<std::unique_ptr<PageControl>>& controls, const PageControl& from) {
  if (from.parent != nullptr) return;
  for (const auto& next : controls) {
    // Only exactly the next tab order counts; if several controls match, the last one checked gets
    // the focus.
    if (next->parent == nullptr && next->tabOrder == from.tabOrder + 1 && IsWindowEnabled(next->window) &&
        IsWindowVisible(next->window)) {
      SetFocus(next->ValueWindow());
    }
  }
}

}  // namespace quorvex

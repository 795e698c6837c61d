/*
 * Decides which scroll bars a memo shows. It estimates the text's size from the font's average
 * character width and line height and compares that with the client area; the horizontalBar and
 * verticalBar flags force a bar on.
 */
#include "wizard/page_memo_scroll_windows.h"

#include <algorithm>

#include "platform/wide_text.h"

namespace quorvex {
namespace {

struct FontMeasure {
  double averageWidth = 0;
  int lineHeight = 0;
};

// Both values stay 0 when no device context is available, which makes FitMemoScrollBars return
// early.
FontMeasure MeasureFont(HWND memo) {
  FontMeasure measure;
  HDC dc = GetDC(memo);
  if (dc == nullptr) return measure;
  const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(memo, WM_GETFONT, 0, 0)));
  static constexpr wchar_t kSample[] = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{};
  GetTextExtentPoint32W(dc, kSample, 62, &extent);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // The average width comes from the 62-character sample.
  measure.averageWidth = extent.cx / 62.0;
  measure.lineHeight = metrics.tmHeight;
  SelectObject(dc, previous);
  ReleaseDC(memo, dc);
  return measure;
}

}  // namespace

void FitMemoScrollBars(PageControl& memo) {
  const HWND window = memo.window;
  const FontMeasure font = MeasureFont(window);
  if (font.lineHeight <= 0) return;
  // Both bars are shown first, so the client area and the wrapped line count are measured at their
  // smallest.
  ShowScrollBar(window, SB_BOTH, TRUE);
  RECT client{};
  GetClientRect(window, &client);
  // With word wrap the lines are those the memo shows at its narrowest.
  size_t longest = 0, lines = 1, current = 0;
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(window, text.data(), length + 1);
  // Counts lines by LF and the longest line in characters, ignoring CR.
  for (int i = 0; i < length; ++i) {
    if (text[static_cast<size_t>(i)] == L'\n') {
      ++lines;
      current = 0;
    } else if (text[static_cast<size_t>(i)] != L'\r') {
      longest = std::max(longest, ++current);
    }
  }
  if (memo.wordWrap) lines = static_cast<size_t>(std::max<LRESULT>(1, SendMessageW(window, EM_GETLINECOUNT, 0, 0)));
  const bool horizontal =
      memo.horizontalBar || (!memo.wordWrap && longest * font.averageWidth + 1 >= client.right - client.left);
  // E.g. 10 lines of 16 pixels give 161 against the client height.
  const bool vertical = memo.verticalBar || static_cast<LONG>(lines) * font.lineHeight + 1 >= client.bottom - client.top;
  ShowScrollBar(window, SB_HORZ, horizontal);
  ShowScrollBar(window, SB_VERT, vertical);
}

}  // namespace quorvex

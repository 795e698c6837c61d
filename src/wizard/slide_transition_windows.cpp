#include "wizard/slide_transition_windows.h"

#include <cmath>

#include "wizard/page_transition.h"

namespace quorvex {
namespace {

constexpr wchar_t kOverlayClass[] = L"QuorvexSlideOverlay";

// A memory bitmap with its device context, released together.
class Canvas {
 public:
  Canvas(HDC like, int width, int height)
      : dc_(CreateCompatibleDC(like)), bitmap_(CreateCompatibleBitmap(like, width, height)) {
    if (dc_ && bitmap_) previous_ = SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    if (dc_ && previous_) SelectObject(dc_, previous_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  bool Valid() const { return dc_ && bitmap_ && previous_; }
  HDC Dc() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_ = nullptr;
};

// The client area of a window as it is drawn now, controls included: read
// back from the window's own surface (printing a window would leave out
// its controls), after everything in it has been painted.
bool Capture(HWND window, const Canvas& into, int width, int height) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  HDC source = GetDC(window);
  if (source == nullptr) return false;
  const BOOL copied = BitBlt(into.Dc(), 0, 0, width, height, source, 0, 0, SRCCOPY);
  ReleaseDC(window, source);
  return copied != FALSE;
}

LRESULT CALLBACK OverlayProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // every pixel is drawn by the frames
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      RECT client{};
      GetClientRect(window, &client);
      if (auto* frame = reinterpret_cast<Canvas*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        BitBlt(paint.hdc, 0, 0, client.right, client.bottom, frame->Dc(), 0, 0, SRCCOPY);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

HWND CreateOverlay(HWND owner, const RECT& screen, Canvas& frame) {
  static const ATOM type = [] {
    WNDCLASSW overlay{};
    overlay.lpfnWndProc = OverlayProcedure;
    overlay.hInstance = GetModuleHandleW(nullptr);
    overlay.lpszClassName = kOverlayClass;
    return RegisterClassW(&overlay);
  }();
  if (type == 0) return nullptr;
  const HWND window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kOverlayClass, L"", WS_POPUP, screen.left,
                                      screen.top, screen.right - screen.left, screen.bottom - screen.top, owner, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
  if (window != nullptr) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&frame));
  return window;
}

}  // namespace

bool RunSlide(HWND old, HWND next, bool toTheRight, int32_t duration, DWORD frameMilliseconds, const std::function<void()>& pump,
              const std::function<void()>& reveal) {
  RECT oldClient{}, nextClient{};
  GetClientRect(old, &oldClient);
  GetClientRect(next, &nextClient);
  const int width = oldClient.right, height = oldClient.bottom;
  if (width <= 0 || height <= 0 || nextClient.right <= 0 || nextClient.bottom <= 0 || duration <= 0) return false;
  HDC screen = GetDC(old);
  if (screen == nullptr) return false;
  Canvas oldImage(screen, width, height), nextImage(screen, width, height), frame(screen, width, height);
  ReleaseDC(old, screen);
  if (!oldImage.Valid() || !nextImage.Valid() || !frame.Valid()) return false;
  // What lies outside the new page's client area (when it is smaller) is its background.
  FillRect(nextImage.Dc(), &oldClient, GetSysColorBrush(COLOR_BTNFACE));
  if (!Capture(old, oldImage, width, height) || !Capture(next, nextImage, width, height)) return false;
  BitBlt(frame.Dc(), 0, 0, width, height, oldImage.Dc(), 0, 0, SRCCOPY);

  POINT origin{0, 0};
  ClientToScreen(old, &origin);
  const RECT area{origin.x, origin.y, origin.x + width, origin.y + height};
  const HWND overlay = CreateOverlay(old, area, frame);
  if (overlay == nullptr) return false;
  SetWindowPos(overlay, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(overlay);

  const ULONGLONG start = GetTickCount64();
  for (ULONGLONG now = start;; now = GetTickCount64()) {
    const double eased = EasedProgress(static_cast<double>(now - start) / duration);
    const int offset = static_cast<int>(std::lround(width * eased));
    // Slide left: the old page leaves to the left and the new one follows
    // it in from the right; slide right mirrors that.
    const int oldLeft = toTheRight ? offset : -offset;
    const int nextLeft = toTheRight ? offset - width : width - offset;
    BitBlt(frame.Dc(), oldLeft, 0, width, height, oldImage.Dc(), 0, 0, SRCCOPY);
    BitBlt(frame.Dc(), nextLeft, 0, width, height, nextImage.Dc(), 0, 0, SRCCOPY);
    if (HDC target = GetDC(overlay)) {
      BitBlt(target, 0, 0, width, height, frame.Dc(), 0, 0, SRCCOPY);
      ReleaseDC(overlay, target);
    }
    if (now > start + static_cast<ULONGLONG>(duration)) break;
    pump();
    Sleep(frameMilliseconds);
  }
  // The overlay goes only once the new page is drawn opaque under it.
  reveal();
  UpdateWindow(next);
  DestroyWindow(overlay);
  return true;
}

}  // namespace quorvex

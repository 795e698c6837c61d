/*
 * Builds the two start-up windows with plain Win32 calls. TSetupSplash is a borderless popup sized
 * to a bitmap file loaded with LoadImageW. TSetupInit is a captioned window with a 420 by 150
 * client area holding a text label, a logo and a progress bar. Child controls are created once in
 * the constructors, and the methods check the window or control handle they use first, so a failed
 * creation turns later calls into no-ops. The logo is loaded through GDI+, started from
 * gdiplus.dll for that one load only. ProcessPendingMessages pumps waiting messages so a shown
 * form paints without a message loop of its own.
 */
#include "bootstrap/startup_forms.h"

#include <commctrl.h>
#include <gdiplus.h>

#include "engine/workers/worker_wait.h"
#include "platform/module_handle.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// The two class names, registered through RegisterFormClass before each window is created.
constexpr wchar_t kSplashClass[] = L"TSetupSplash";
constexpr wchar_t kPreparingClass[] = L"TSetupInit";
// Client-area size; the constructor's AdjustWindowRectEx adds the caption and border to it.
constexpr int32_t kPreparingWidth = 420;
constexpr int32_t kPreparingHeight = 150;
constexpr int32_t kLogoSize = 32;
constexpr int32_t kMargin = 16;

// Registers a plain window class once per process; a second registration
// fails with "already exists", which is what we want.
void RegisterFormClass(const wchar_t* name) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  // The busy cursor shows whenever the pointer is over either form.
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT));
  // Adding one to a system colour index is the Win32 convention for using that colour as a class
  // background brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = name;
  RegisterClassExW(&windowClass);
}

HWND CreateChild(HWND parent, const wchar_t* className, DWORD style, const Text& text, int32_t left, int32_t top,
                 int32_t width, int32_t height) {
  return CreateWindowExW(0, className, Wide(text), WS_CHILD | WS_VISIBLE | style, left, top, width, height,
                         parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

OwnedFont TahomaEightPoint() {
  HDC screen = GetDC(nullptr);
  // Eight points in pixels, e.g. -MulDiv(8, 96, 72) = -11 at 96 DPI. The negative height asks for
  // character height rather than cell height, and 96 DPI is assumed when no screen DC is
  // available.
  const int height = -MulDiv(8, screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96, 72);
  if (screen) ReleaseDC(nullptr, screen);
  return OwnedFont(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"));
}

// GDI+ for the length of one image load. The library is loaded here, not
// imported: only runs that show the forms need it, and loading it costs a
// silent run's start-up time.
class GdiPlusSession {
 public:
  // All five entries are looked up; if any is missing, started_ stays false and LoadImageFile
  // returns an empty bitmap.
  GdiPlusSession()
      : startup_(library_.Entry<StartupFunction>("GdiplusStartup")),
        shutdown_(library_.Entry<ShutdownFunction>("GdiplusShutdown")),
        createBitmapFromFile_(library_.Entry<CreateBitmapFromFileFunction>("GdipCreateBitmapFromFile")),
        createHbitmapFromBitmap_(library_.Entry<CreateHbitmapFromBitmapFunction>("GdipCreateHBITMAPFromBitmap")),
        disposeImage_(library_.Entry<DisposeImageFunction>("GdipDisposeImage")) {
    if (!startup_ || !shutdown_ || !createBitmapFromFile_ || !createHbitmapFromBitmap_ || !disposeImage_) return;
    Gdiplus::GdiplusStartupInput input;
    started_ = startup_(&token_, &input, nullptr) == Gdiplus::Ok;
  }
  ~GdiPlusSession() {
    // GDI+ is shut down only after a successful start, with the token that start returned.
    if (started_) shutdown_(token_);
  }
  GdiPlusSession(const GdiPlusSession&) = delete;
  GdiPlusSession& operator=(const GdiPlusSession&) = delete;

  // A PNG (or any image GDI+ reads) as a bitmap on the given background.
  OwnedBitmap LoadImageFile(const Text& path, Gdiplus::ARGB background) const {
    if (!started_) return OwnedBitmap();
    Gdiplus::GpBitmap* image = nullptr;
    if (createBitmapFromFile_(Wide(path), &image) != Gdiplus::Ok) return OwnedBitmap();
    HBITMAP bitmap = nullptr;
    // When the conversion fails, bitmap stays null, so the result is an empty OwnedBitmap.
    createHbitmapFromBitmap_(image, &bitmap, background);
    // The GDI+ bitmap is disposed after the conversion; the HBITMAP returned is a separate GDI
    // object.
    disposeImage_(image);
    return OwnedBitmap(bitmap);
  }

 private:
  using StartupFunction = Gdiplus::Status(WINAPI*)(ULONG_PTR*, const Gdiplus::GdiplusStartupInput*, void*);
  using ShutdownFunction = void(WINAPI*)(ULONG_PTR);
  using CreateBitmapFromFileFunction = Gdiplus::GpStatus(WINGDIPAPI*)(const WCHAR*, Gdiplus::GpBitmap**);
  using CreateHbitmapFromBitmapFunction = Gdiplus::GpStatus(WINGDIPAPI*)(Gdiplus::GpBitmap*, HBITMAP*,
                                                                         Gdiplus::ARGB);
  using DisposeImageFunction = Gdiplus::GpStatus(WINGDIPAPI*)(Gdiplus::GpImage*);

  const ModuleHandle library_{L"gdiplus.dll"};
  const StartupFunction startup_;
  const ShutdownFunction shutdown_;
  const CreateBitmapFromFileFunction createBitmapFromFile_;
  const CreateHbitmapFromBitmapFunction createHbitmapFromBitmap_;
  const DisposeImageFunction disposeImage_;
  ULONG_PTR token_ = 0;
  bool started_ = false;
};

// A PNG (or any image GDI+ reads) as a bitmap on the form's background.
OwnedBitmap LoadImageFile(const Text& path) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // COLORREF stores 0x00BBGGRR, while ARGB wants 0xAARRGGBB with full alpha, e.g. RGB(240,240,240)
  // becomes 0xFFF0F0F0. Transparent pixels are then blended onto the form's own face colour.
  const Gdiplus::ARGB background = 0xFF000000u | (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
  // The temporary session starts GDI+ and shuts it down again around this single load.
  return GdiPlusSession().LoadImageFile(path, background);
}

}  // namespace

void ProcessPendingMessages() {
  QuitRequestKeeper quit;
  ProcessWaitingMessages(quit);
}

int32_t ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int32_t ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

TSetupSplash::TSetupSplash() {
  RegisterFormClass(kSplashClass);
  // WS_EX_TOOLWINDOW keeps the splash off the taskbar; it stays 0 by 0 until LoadBitmapFile sizes
  // it.
  window_.reset(CreateWindowExW(WS_EX_TOOLWINDOW, kSplashClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr));
  // The static bitmap control is created empty and sized later by LoadBitmapFile.
  if (window_) image_ = CreateChild(window_.get(), L"STATIC", SS_BITMAP, Text(), 0, 0, 0, 0);
}

bool TSetupSplash::LoadBitmapFile(TextView bitmapPath) {
  if (!window_ || !image_) return false;
  const Text path(bitmapPath);
  // LR_LOADFROMFILE treats the path as a file on disk, not a resource name. bitmap_ keeps the
  // bitmap alive while the control shows it, and reset frees any earlier one.
  bitmap_.reset(static_cast<HBITMAP>(LoadImageW(nullptr, Wide(path), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
  if (!bitmap_) return false;
  BITMAP size{};
  GetObjectW(bitmap_.get(), sizeof size, &size);
  SendMessageW(image_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap_.get()));
  // Control and window both take the bitmap's pixel size; with no border, the window is exactly
  // the image.
  SetWindowPos(image_, nullptr, 0, 0, size.bmWidth, size.bmHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(window_.get(), nullptr, 0, 0, size.bmWidth, size.bmHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

void TSetupSplash::ShowCentred() {
  if (!window_) return;
  const ScreenRect bounds = Bounds();
  // Bounds gives the size set by LoadBitmapFile; SWP_NOSIZE keeps that size while the splash is
  // moved, raised and shown.
  const ScreenPoint place = CentredOn(ScreenWidth(), ScreenHeight(), bounds.width, bounds.height);
  SetWindowPos(window_.get(), HWND_TOP, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  UpdateWindow(window_.get());
}

bool TSetupSplash::Visible() const { return window_ && IsWindowVisible(window_.get()); }

ScreenRect TSetupSplash::Bounds() const {
  RECT rect{};
  if (window_) GetWindowRect(window_.get(), &rect);
  return ScreenRect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void TSetupSplash::Repaint() {
  if (!Visible()) return;
  // RDW_UPDATENOW paints the window and its static child at once rather than waiting for WM_PAINT
  // to be pumped.
  RedrawWindow(window_.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void TSetupSplash::Hide() {
  if (window_) ShowWindow(window_.get(), SW_HIDE);
}

TSetupInit::TSetupInit(TextView caption, TextView text) {
  using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  // InitCommonControlsEx registers the progress-bar class before PROGRESS_CLASSW is used below. If
  // the entry is missing the call is skipped, and a null progress_ makes the progress methods do
  // nothing.
  if (const auto initCommonControls = commonControls_.Entry<InitFunction>("InitCommonControlsEx")) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    initCommonControls(&controls);
  }
  RegisterFormClass(kPreparingClass);
  // A single border and a caption, without border icons.
  const DWORD style = WS_POPUP | WS_CAPTION | WS_BORDER;
  RECT frame{0, 0, kPreparingWidth, kPreparingHeight};
  // Turns the wanted client area into the outer window size for CreateWindowExW.
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  window_.reset(CreateWindowExW(0, kPreparingClass, Wide(Text(caption)), style, 0, 0, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
  if (!window_) return;
  font_ = TahomaEightPoint();
  // Text starts right of the logo at 16 + 32 + 16 = 64 and is 420 - 64 - 16 = 340 wide and 64
  // high.
  const int32_t textLeft = kMargin + kLogoSize + kMargin;
  text_ = CreateChild(window_.get(), L"STATIC", SS_LEFT, Text(text), textLeft, kMargin,
                      kPreparingWidth - textLeft - kMargin, 64);
  logo_ = CreateChild(window_.get(), L"STATIC", SS_BITMAP, Text(), kMargin, kMargin, kLogoSize, kLogoSize);
  // An 18-pixel bar at the bottom: top at 150 - 16 - 18 = 116, width 420 - 32 = 388.
  progress_ = CreateChild(window_.get(), PROGRESS_CLASSW, 0, Text(), kMargin, kPreparingHeight - kMargin - 18,
                          kPreparingWidth - 2 * kMargin, 18);
  // Only the label gets the Tahoma font; font_ is a member so it outlives the control, and FALSE
  // skips a redraw because nothing is shown yet.
  if (font_ && text_) SendMessageW(text_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
}

int32_t TSetupInit::Width() const {
  RECT rect{};
  if (window_) GetWindowRect(window_.get(), &rect);
  return rect.right - rect.left;
}

int32_t TSetupInit::Height() const {
  RECT rect{};
  if (window_) GetWindowRect(window_.get(), &rect);
  return rect.bottom - rect.top;
}

void TSetupInit::MoveTo(ScreenPoint place) {
  if (window_) SetWindowPos(window_.get(), nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Centres by the outer size, frame included, as Width and Height read the window rectangle.
void TSetupInit::Centre() { MoveTo(CentredOn(ScreenWidth(), ScreenHeight(), Width(), Height())); }

void TSetupInit::Show() {
  if (!window_) return;
  ShowWindow(window_.get(), SW_SHOWNORMAL);
  UpdateWindow(window_.get());
  // Pumps the waiting messages so the newly shown window paints straight away.
  ProcessPendingMessages();
}

void TSetupInit::ShowLogo(TextView pngPath) {
  if (!logo_) return;
  OwnedBitmap bitmap = LoadImageFile(Text(pngPath));
  if (!bitmap) return;
  SendMessageW(logo_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap.get()));
  // logoBitmap_ keeps the bitmap alive while the control displays it; a later call replaces it
  // only after the control has been given the new one.
  logoBitmap_ = std::move(bitmap);
  ProcessPendingMessages();
}

void TSetupInit::SetProgress(int32_t minimum, int32_t maximum, int32_t position) {
  if (!progress_) return;
  // PBM_SETRANGE32 takes the full 32-bit bounds, so ranges above 65535 are not truncated.
  SendMessageW(progress_, PBM_SETRANGE32, static_cast<WPARAM>(minimum), static_cast<LPARAM>(maximum));
  SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void TSetupInit::StepProgress() {
  if (!progress_) return;
  // Moves one unit, and UpdateWindow repaints at once instead of waiting for the next pumped
  // message.
  SendMessageW(progress_, PBM_DELTAPOS, 1, 0);
  UpdateWindow(window_.get());
}

int32_t TSetupInit::ProgressPosition() const {
  // Reports 0 when the progress bar was never created.
  return progress_ ? static_cast<int32_t>(SendMessageW(progress_, PBM_GETPOS, 0, 0)) : 0;
}

void TSetupInit::Hide() {
  if (window_) ShowWindow(window_.get(), SW_HIDE);
}

}  // namespace quorvex

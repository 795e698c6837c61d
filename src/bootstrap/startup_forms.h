// The two small windows of the start-up: the splash (`TSetupSplash`, a
// borderless window showing "setup.bmp") and the preparing form
// (`TSetupInit`, the preparing text, a logo and a progress bar that advances
// while the dialogs load). Both live on the user-interface thread from the
// start of the preparing phase to its end.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

#include "bootstrap/startup_layout.h"
#include "platform/module_handle.h"
#include "platform/text.h"

namespace quorvex {

struct WindowDestroyer {
  void operator()(HWND window) const { DestroyWindow(window); }
};
using OwnedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using OwnedBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;
using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;

class TSetupSplash {
 public:
  TSetupSplash();
  // Loads a bitmap file into the image and sizes the window to it; false
  // when the file cannot be loaded (the splash then stays hidden).
  bool LoadBitmapFile(TextView bitmapPath);
  void ShowCentred();
  bool Visible() const;
  ScreenRect Bounds() const;
  void Repaint();
  void Hide();
  HWND Window() const { return window_.get(); }

 private:
  OwnedWindow window_;
  HWND image_ = nullptr;
  OwnedBitmap bitmap_;
};

class TSetupInit {
 public:
  // caption: the window caption; text: the preparing text.
  TSetupInit(TextView caption, TextView text);
  int32_t Width() const;
  int32_t Height() const;
  void MoveTo(ScreenPoint place);
  void Centre();
  // Shows the form and lets it paint.
  void Show();
  // Shows a PNG file as the logo at the top left; nothing when it cannot be
  // read.
  void ShowLogo(TextView pngPath);
  void SetProgress(int32_t minimum, int32_t maximum, int32_t position);
  void StepProgress();
  int32_t ProgressPosition() const;
  void Hide();
  HWND Window() const { return window_.get(); }

 private:
  // The progress bar's library, loaded by the form rather than imported by
  // the engine, so silent runs never load it; it outlives the window.
  ModuleHandle commonControls_{L"comctl32.dll"};
  OwnedWindow window_;
  OwnedFont font_;
  HWND text_ = nullptr;
  HWND logo_ = nullptr;
  HWND progress_ = nullptr;
  OwnedBitmap logoBitmap_;
};

// Processes the window messages waiting for this thread, so the forms paint
// while the start-up works. A quit request is left for the message loop.
void ProcessPendingMessages();

// The screen size the forms are placed on.
int32_t ScreenWidth();
int32_t ScreenHeight();

}  // namespace quorvex

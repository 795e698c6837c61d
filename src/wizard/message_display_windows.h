// The Windows message display: message boxes as task dialogs owned by the
// page on screen (a plain message box where the system has no task
// dialog), and the engine's tray icon with its balloons, which hides the
// page into the notification area and brings it back on a click.
#pragma once

#include <windows.h>

#include "engine/engine_services.h"
#include "wizard/message_display.h"
#include "wizard/taskbar_alert.h"
#include "wizard/taskbar_windows.h"

namespace quorvex {

class WindowsMessageDisplay final : public MessageDisplay {
 public:
  // services gives the page on screen (WaitingDisplay), when there is one;
  // taskbar is the process's taskbar button, shared with the pages.
  WindowsMessageDisplay(EngineServices& services, WindowsTaskbar& taskbar);
  ~WindowsMessageDisplay() override;
  WindowsMessageDisplay(const WindowsMessageDisplay&) = delete;
  WindowsMessageDisplay& operator=(const WindowsMessageDisplay&) = delete;

  MessageResult ShowMessage(const MessageRequest& request) override;
  void ShowBalloon(const BalloonRequest& request) override;
  void ApplyTray(const TrayRequest& request, bool silent) override;
  bool MinimisedToTray() const override { return minimisedToTray_; }

  // The tray icon's click: the page comes back from the tray.
  void RestoreFromTray();
  // The hidden window that receives the tray icon's messages; null until
  // the icon was first shown.
  HWND TrayWindow() const { return trayWindow_; }

 private:
  HWND PageWindow() const;
  MessageResult ShowBox(const MessageRequest& request);
  bool ShowTrayIcon(const Text& tip);
  void HideTrayIcon();
  void RestorePage();
  // The taskbar alert around a box or balloon (PROGRESSMODE and the button).
  void Alert(bool on, bool error);
  static LRESULT CALLBACK TrayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  EngineServices& services_;
  HWND trayWindow_ = nullptr;
  bool iconShown_ = false;
  bool minimisedToTray_ = false;
  TaskbarAlert alert_;
  WindowsTaskbar& taskbar_;
};

}  // namespace quorvex

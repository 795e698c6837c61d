// The wizard's pages on screen: a page placed where the user left the one
// before (or centred when its size differs), changed in without flicker
// (faded in when FX asks for it), its modal loop, the page left up while the
// script goes on, and the progress display on it and on the taskbar button.
#pragma once

#include <windows.h>

#include "commands/command_services.h"
#include "engine/command_context.h"
#include "engine/workers/waiting_display.h"
#include "wizard/dialog_registry_windows.h"
#include "wizard/progress_display.h"
#include "wizard/taskbar_windows.h"
#include "wizard/wizard_pages.h"

namespace quorvex {

class WindowsWizardPages final : public WizardPages, public WaitingDisplay, public ProgressControl {
 public:
  // host answers for the application window and the cancelled message;
  // taskbar is the process's taskbar button, shared with the message display.
  WindowsWizardPages(DialogRegistry& registry, EngineState& engine, WaitingDisplay& host, WindowsTaskbar& taskbar);
  ~WindowsWizardPages() override;
  WindowsWizardPages(const WindowsWizardPages&) = delete;
  WindowsWizardPages& operator=(const WindowsWizardPages&) = delete;

  PageOutcome ShowDialog(TextView key, bool wait) override;
  void HideCurrentDialog() override;
  void ShowProgress(TextView text, int32_t position) override;
  void RefreshProgress(int32_t position, TextView text) override { ShowProgress(text, position); }

  // Shows progress on the page that is up and on its taskbar button; text
  // kProgressFromWorker takes everything from the workers' reserved
  // variables. With forwardCancel a confirmed cancel reaches the workers.
  // Returns whether the user has cancelled.
  bool UpdateProgressDisplay(TextView text, bool forwardCancel, int64_t minimum, int64_t maximum, int64_t position);

  void* PageWindow() override { return currentWindow_; }
  void* ApplicationWindow() override { return host_.ApplicationWindow(); }
  void ShowSetupCancelled() override { host_.ShowSetupCancelled(); }

 private:
  void PlaceOnScreen(TPoolTemplate& form);
  void RunTransition(HWND old, TPoolTemplate& next);
  int WaitForAnswer(TPoolTemplate& form);
  void RememberPosition(HWND window);
  TPoolTemplate* CurrentPage();
  static LRESULT CALLBACK ClockProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  DialogRegistry& registry_;
  EngineState& engine_;
  WaitingDisplay& host_;
  Text currentKey_;
  HWND previous_ = nullptr;       // the page shown last
  HWND currentWindow_ = nullptr;  // the page on screen
  bool placed_ = false;
  POINT lastPosition_{};
  SIZE lastSize_{};
  HWND clock_ = nullptr;  // its timer refreshes the progress while a command is busy
  WindowsTaskbar& taskbar_;
};

}  // namespace quorvex

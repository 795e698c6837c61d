#include "wizard/wizard_pages_windows.h"

#include <commctrl.h>

#include <cmath>

#include "engine/engine_error.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "engine/workers/worker_wait.h"
#include "platform/wide_text.h"
#include "wizard/page_transition.h"
#include "wizard/slide_transition_windows.h"

namespace quorvex {
namespace {

constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT kProgressInterval = 1000;
constexpr wchar_t kClockClass[] = L"QuorvexWizardClock";

void PumpPending() {
  QuitRequestKeeper quit;
  ProcessWaitingMessages(quit);
}

// The process's current folder moved to the support folder while a page is
// shown (its pictures and files are relative to it), put back afterwards
// when it still exists.
class CurrentFolderScope {
 public:
  explicit CurrentFolderScope(TextView folder) {
    wchar_t current[MAX_PATH * 4] = {};
    if (GetCurrentDirectoryW(static_cast<DWORD>(std::size(current)), current) != 0) previous_ = FromWide(current);
    if (!folder.empty()) SetCurrentDirectoryW(Wide(Text(folder)));
  }
  ~CurrentFolderScope() {
    if (!previous_.empty()) SetCurrentDirectoryW(Wide(previous_));
  }
  CurrentFolderScope(const CurrentFolderScope&) = delete;
  CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;

 private:
  Text previous_;
};

std::optional<Text> OptionalVariable(TextView name) {
  if (!VariableExists(name)) return std::nullopt;
  return GetVariable(name);
}

// One display frame: 1000 / refresh rate for rates above 30 and up to 200
// Hz, 60 Hz otherwise, and a millisecond more.
DWORD FrameMilliseconds(HWND window) {
  int rate = 60;
  if (HDC dc = GetDC(window)) {
    const int reported = GetDeviceCaps(dc, VREFRESH);
    if (reported > 30 && reported <= 200) rate = reported;
    ReleaseDC(window, dc);
  }
  return static_cast<DWORD>(1000 / rate + 1);
}

void SetAlpha(HWND window, BYTE alpha) { SetLayeredWindowAttributes(window, 0, alpha, LWA_ALPHA); }

}  // namespace

WindowsWizardPages::WindowsWizardPages(DialogRegistry& registry, EngineState& engine, WaitingDisplay& host,
                                       WindowsTaskbar& taskbar)
    : registry_(registry), engine_(engine), host_(host), taskbar_(taskbar) {
  WNDCLASSW type{};
  type.lpfnWndProc = ClockProcedure;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = kClockClass;
  RegisterClassW(&type);  // fails harmlessly when a second wizard registers it again
  clock_ = CreateWindowExW(0, kClockClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, nullptr);
  if (clock_ != nullptr) {
    SetWindowLongPtrW(clock_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetTimer(clock_, kProgressTimer, kProgressInterval, nullptr);
  }
}

WindowsWizardPages::~WindowsWizardPages() {
  if (clock_ != nullptr) {
    KillTimer(clock_, kProgressTimer);
    DestroyWindow(clock_);
  }
}

// While a command is busy, the page on screen shows the workers' progress
// and a confirmed cancel is passed on to them.
LRESULT CALLBACK WindowsWizardPages::ClockProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kProgressTimer) {
    auto* pages = reinterpret_cast<WindowsWizardPages*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (pages != nullptr && pages->engine_.busy) pages->UpdateProgressDisplay(kProgressFromWorker, true, 0, 100, 0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TPoolTemplate* WindowsWizardPages::CurrentPage() {
  if (currentKey_.empty()) return nullptr;
  TPoolTemplate* form = registry_.GetDialog(currentKey_, false);
  return form != nullptr && form->Handle() == currentWindow_ ? form : nullptr;
}

// A page of another size than the last one is centred on its monitor; one
// of the same size opens where the user left the page before.
void WindowsWizardPages::PlaceOnScreen(TPoolTemplate& form) {
  RECT frame{};
  GetWindowRect(form.Handle(), &frame);
  const SIZE size{frame.right - frame.left, frame.bottom - frame.top};
  POINT position = lastPosition_;
  if (!placed_ || size.cx != lastSize_.cx || size.cy != lastSize_.cy) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    const HWND beside = previous_ != nullptr ? previous_ : form.Handle();
    GetMonitorInfoW(MonitorFromWindow(beside, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    position = {area.left + (area.right - area.left - size.cx) / 2, area.top + (area.bottom - area.top - size.cy) / 2};
    lastSize_ = size;
    placed_ = true;
  }
  SetWindowPos(form.Handle(), nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WindowsWizardPages::RememberPosition(HWND window) {
  RECT frame{};
  if (window != nullptr && GetWindowRect(window, &frame)) lastPosition_ = {frame.left, frame.top};
}

// The new page comes up over the old one at the same place before the old
// one is taken down, so the change never shows the desktop between them.
// FX "FADE" fades it in over FXTIME milliseconds, "SLIDE" slides it in
// beside the old one (a time of 0 or less shows it at once). With FXGROUND
// "BACKGROUND" it is not activated until it is fully there.
void WindowsWizardPages::RunTransition(HWND old, TPoolTemplate& next) {
  const HWND window = next.Handle();
  const TransitionKind kind = TransitionKindOf(GetVariable(u"FX"), GetVariable(u"WIZARD"));
  const int32_t duration = TransitionMilliseconds(OptionalVariable(u"FXTIME"));
  RECT client{};
  GetClientRect(window, &client);
  const bool animate = old != nullptr && old != window && IsWindowVisible(old) && kind != TransitionKind::None &&
                       duration > 0 && client.right > 0 && client.bottom > 0;
  if (!animate) {
    next.Show();
    currentWindow_ = window;
    return;
  }
  const bool background = EqualsIgnoreCase(GetVariable(u"FXGROUND"), u"BACKGROUND");
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  SetWindowLongPtrW(window, GWL_EXSTYLE, style | WS_EX_LAYERED);
  SetAlpha(window, 0);
  if (background) {
    ShowWindow(window, SW_SHOWNOACTIVATE);
  } else {
    next.Show();
  }
  UpdateWindow(window);
  const DWORD frame = FrameMilliseconds(window);
  const auto reveal = [&] {
    SetAlpha(window, 255);
    SetWindowLongPtrW(window, GWL_EXSTYLE, style & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | RDW_UPDATENOW);
  };
  const bool slid = kind != TransitionKind::Fade &&
                    RunSlide(old, window, kind == TransitionKind::SlideRight, duration, frame, PumpPending, reveal);
  if (!slid) {
    const ULONGLONG start = GetTickCount64();
    for (ULONGLONG now = start; now <= start + static_cast<ULONGLONG>(duration); now = GetTickCount64()) {
      const double eased = EasedProgress(static_cast<double>(now - start) / duration);
      SetAlpha(window, static_cast<BYTE>(std::lround(eased * 255)));
      PumpPending();
      Sleep(frame);
    }
    reveal();
  }
  if (background) next.Show();
  currentWindow_ = window;
}

// The page's own loop: keyboard navigation first, then the usual dispatch,
// until the page has an answer. A quit request ends the wait as a cancel
// and is kept for the loop after it.
int WindowsWizardPages::WaitForAnswer(TPoolTemplate& form) {
  QuitRequestKeeper quit;
  while (form.PendingResult() == kPageNoResult) {
    MSG message;
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) return kPageCancel;
    if (got == 0) {
      quit.Keep(message.wParam);
      return kPageCancel;
    }
    if (!form.PreTranslate(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return form.PendingResult();
}

PageOutcome WindowsWizardPages::ShowDialog(TextView key, bool wait) {
  SetVariable(u"ZARP_IsCancelled", u"FALSE", u"ShowDesign");
  CurrentFolderScope folder(registry_.Context().supportFolder);
  currentKey_ = Text(key);
  TPoolTemplate* form = registry_.GetDialog(key, true);
  if (form == nullptr) {
    currentKey_.clear();
    const Text reason = registry_.LastError().empty() ? Text(u"it cannot be made") : registry_.LastError();
    throw EEngineError(u"The page of line " + Text(key) + u" cannot be shown: " + reason);
  }
  const HWND window = form->Handle();
  PlaceOnScreen(*form);
  SetVariable(u"ZARP_IsCancelled", u"FALSE", u"ShowDesign");
  form->ResetPendingResult();
  form->SetMayClose(false);
  registry_.SetCurrentWindow(window);

  RunTransition(previous_, *form);
  if (previous_ != nullptr && previous_ != window && IsWindow(previous_)) ShowWindow(previous_, SW_HIDE);
  previous_ = window;

  PageOutcome outcome;
  if (wait) {
    outcome.result = WaitForAnswer(*form);
    if (outcome.result == kPageCustom) outcome.custom = form->CustomResult();
    currentKey_.clear();
  } else {
    outcome.result = kResultNotModal;
    outcome.window = reinterpret_cast<intptr_t>(window);
  }
  RememberPosition(window);
  return outcome;
}

void WindowsWizardPages::HideCurrentDialog() {
  TPoolTemplate* form = CurrentPage();
  if (form == nullptr) return;
  const HWND window = form->Handle();
  RememberPosition(window);
  form->Hide();
  if (currentWindow_ == window) currentWindow_ = nullptr;
  registry_.SetCurrentWindow(nullptr);
  PumpPending();
  if (previous_ == window) previous_ = nullptr;
  currentKey_.clear();
}

void WindowsWizardPages::ShowProgress(TextView text, int32_t position) {
  UpdateProgressDisplay(text, false, 0, 100, position);
  PumpPending();
}

}  // namespace quorvex

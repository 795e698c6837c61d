/*
 * Carries out MessageDisplay on Windows. Message boxes go to TaskDialogIndirect when comctl32
 * exports it and to MessageBoxW otherwise, owned by the page window that the WaitingDisplay
 * service provides, with the taskbar alert raised around them. The tray icon sits on a
 * message-only window created on first use. A click on the icon restores the page, and a timer set
 * with each balloon clears the alert when the balloon's time is up. iconShown_ and
 * minimisedToTray_ record what has been done, so hiding the icon and restoring the page act on
 * that state.
 */
#include "wizard/message_display_windows.h"

#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "engine/workers/waiting_display.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// The message the shell sends to the tray window for events on the icon; the low word of its
// lParam names the mouse event.
constexpr UINT kTrayCallback = WM_APP + 1;
// Each display has one icon, identified in every Shell_NotifyIconW call by the tray window
// together with this id.
constexpr UINT kTrayIconId = 1;
constexpr UINT_PTR kBalloonTimer = 1;
constexpr wchar_t kTrayWindowClass[] = L"QuorvexTrayWindow";

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The task dialog is there only where the common controls have it; found
// at run time so that the engine still starts where they do not.
TaskDialogIndirectFunction TaskDialogFunction() {
  HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  // Uses comctl32 if it is already loaded and loads it otherwise; a null result makes ShowBox use
  // MessageBoxW.
  if (controls == nullptr) controls = LoadLibraryW(L"comctl32.dll");
  if (controls == nullptr) return nullptr;
  return reinterpret_cast<TaskDialogIndirectFunction>(
      reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")));
}

PCWSTR TaskDialogIconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return TD_INFORMATION_ICON;
    case MessageIcon::Question:
      return nullptr;  // the task dialog has no question icon
    case MessageIcon::Warning:
      return TD_WARNING_ICON;
    case MessageIcon::Error:
      return TD_ERROR_ICON;
  }
  return nullptr;
}

TASKDIALOG_COMMON_BUTTON_FLAGS TaskDialogButtonsOf(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::AbortRetryIgnore:
      return TDCBF_RETRY_BUTTON | TDCBF_CANCEL_BUTTON | TDCBF_CLOSE_BUTTON;
    case MessageButtons::Ok:
      return TDCBF_OK_BUTTON;
    case MessageButtons::OkCancel:
      return TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON;
    case MessageButtons::RetryCancel:
      return TDCBF_RETRY_BUTTON | TDCBF_CANCEL_BUTTON;
    case MessageButtons::YesNo:
      return TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
    case MessageButtons::YesNoCancel:
      return TDCBF_YES_BUTTON | TDCBF_NO_BUTTON | TDCBF_CANCEL_BUTTON;
  }
  return TDCBF_OK_BUTTON;
}

// The pressed button of either kind of box as the script sees it. Of the
// abort/retry/ignore set the task dialog shows cancel for abort and close
// for ignore.
MessageResult ResultOfButton(int button, MessageButtons buttons) {
  switch (button) {
    case IDOK:
      return MessageResult::Ok;
    case IDCANCEL:
      // Escape or the close button gives IDCANCEL; in the abort/retry/ignore set, cancel is the
      // button that stands for abort.
      return buttons == MessageButtons::AbortRetryIgnore ? MessageResult::Abort : MessageResult::Cancel;
    case IDABORT:
      return MessageResult::Abort;
    case IDRETRY:
      return MessageResult::Retry;
    case IDIGNORE:
    case IDCLOSE:
      return MessageResult::Ignore;
    case IDYES:
      return MessageResult::Yes;
    case IDNO:
      return MessageResult::No;
    default:
      // Anything else, including the 0 from a failed MessageBoxW, gives None.
      return MessageResult::None;
  }
}

UINT MessageBoxFlagsOf(const MessageRequest& request) {
  // Both tables are indexed by enum values, so their order must follow MessageIcon and
  // MessageButtons.
  static constexpr UINT kIcons[] = {MB_ICONINFORMATION, MB_ICONQUESTION, MB_ICONWARNING, MB_ICONERROR};
  static constexpr UINT kButtons[] = {MB_ABORTRETRYIGNORE, MB_OK, MB_OKCANCEL, MB_RETRYCANCEL, MB_YESNO, MB_YESNOCANCEL};
  return kIcons[static_cast<size_t>(request.icon)] | kButtons[static_cast<size_t>(request.buttons)];
}

// Links in a message's text open in the user's browser; only web and mail
// addresses, never a program named by the text.
HRESULT CALLBACK OpenLinks(HWND, UINT notification, WPARAM, LPARAM lParam, LONG_PTR) {
  if (notification != TDN_HYPERLINK_CLICKED) return S_OK;
  // For this notification, lParam is the clicked link's address as a wide string.
  const std::wstring link(reinterpret_cast<const wchar_t*>(lParam));
  for (const wchar_t* scheme : {L"https://", L"http://", L"mailto:"}) {
    if (_wcsnicmp(link.c_str(), scheme, wcslen(scheme)) == 0) {
      ShellExecuteW(nullptr, L"open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      break;
    }
  }
  return S_OK;
}

HICON EngineIcon() {
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  // Else the system's application icon.
  return icon != nullptr ? icon : LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
}

void CopyInto(wchar_t* field, size_t capacity, const Text& text) {
  const std::wstring wide = WideCopy(text);
  // Truncates to capacity - 1 units and always terminates the field.
  wcsncpy(field, wide.c_str(), capacity - 1);
  field[capacity - 1] = L'\0';
}

}  // namespace

WindowsMessageDisplay::WindowsMessageDisplay(EngineServices& services, WindowsTaskbar& taskbar)
    : services_(services), taskbar_(taskbar) {}

WindowsMessageDisplay::~WindowsMessageDisplay() {
  // The icon is removed while its window still exists, because the shell identifies it by that
  // window and the id.
  HideTrayIcon();
  if (trayWindow_ != nullptr) DestroyWindow(trayWindow_);
}

HWND WindowsMessageDisplay::PageWindow() const {
  WaitingDisplay* display = services_.Find<WaitingDisplay>();
  // Null when no waiting display is registered, and the boxes then have no owner.
  return display != nullptr ? static_cast<HWND>(display->PageWindow()) : nullptr;
}

// alert_ turns the on and error flags into the state the taskbar shows on the page's button.
void WindowsMessageDisplay::Alert(bool on, bool error) { taskbar_.ShowState(PageWindow(), alert_.Set(on, error)); }

MessageResult WindowsMessageDisplay::ShowMessage(const MessageRequest& request) {
  // The alert stays on while the box waits for an answer; an error icon raises it as an error.
  Alert(true, request.icon == MessageIcon::Error);
  const MessageResult result = ShowBox(request);
  Alert(false, false);
  return result;
}

MessageResult WindowsMessageDisplay::ShowBox(const MessageRequest& request) {
  const HWND owner = PageWindow();
  const std::wstring caption = WideCopy(request.caption);
  const std::wstring title = WideCopy(request.title);
  const std::wstring text = WideCopy(request.text);
  if (const TaskDialogIndirectFunction taskDialog = TaskDialogFunction()) {
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    // Links in the text become clickable and are handled by OpenLinks; the dialog is placed
    // relative to the page.
    config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_POSITION_RELATIVE_TO_WINDOW;
    // Escape and the close button work only for button sets other than Ok and YesNo; those two
    // must be answered with one of their buttons.
    if (request.buttons != MessageButtons::Ok && request.buttons != MessageButtons::YesNo) {
      config.dwFlags |= TDF_ALLOW_DIALOG_CANCELLATION;
    }
    config.dwCommonButtons = TaskDialogButtonsOf(request.buttons);
    config.pszWindowTitle = caption.c_str();
    config.pszMainIcon = TaskDialogIconOf(request.icon);
    // An empty title leaves out the main instruction.
    config.pszMainInstruction = title.empty() ? nullptr : title.c_str();
    config.pszContent = text.c_str();
    config.pfCallback = OpenLinks;
    int button = 0;
    // A task dialog that fails falls through to the plain box below.
    if (SUCCEEDED(taskDialog(&config, &button, nullptr, nullptr))) return ResultOfButton(button, request.buttons);
  }
  // A plain message box: the title heads the text.
  const std::wstring message = title.empty() ? text : title + L"\n\n" + text;
  int button = MessageBoxW(owner, message.c_str(), caption.c_str(), MessageBoxFlagsOf(request));
  // MessageBoxW returns 0 when it fails; the box is then tried once more without an owner.
  if (button == 0 && owner != nullptr) button = MessageBoxW(nullptr, message.c_str(), caption.c_str(), MessageBoxFlagsOf(request));
  return ResultOfButton(button, request.buttons);
}

void WindowsMessageDisplay::ShowBalloon(const BalloonRequest& request) {
  // A balloon needs the tray icon; if the icon cannot be shown, no balloon is shown and no alert
  // is raised.
  if (!ShowTrayIcon(request.tip)) return;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = trayWindow_;
  data.uID = kTrayIconId;
  data.uFlags = NIF_INFO;
  CopyInto(data.szInfo, std::size(data.szInfo), request.text);
  CopyInto(data.szInfoTitle, std::size(data.szInfoTitle), request.title);
  static constexpr DWORD kIcons[] = {NIIF_INFO, NIIF_WARNING, NIIF_ERROR};
  data.dwInfoFlags = kIcons[static_cast<size_t>(request.icon)];
  // Seconds become milliseconds: 10 gives 10000.
  data.uTimeout = static_cast<UINT>(request.seconds) * 1000;
  Shell_NotifyIconW(NIM_MODIFY, &data);
  // The balloon's time, after which it is over for the taskbar too.
  Alert(true, false);
  // A timer with the same window and id replaces the earlier one, so a new balloon restarts the
  // count; TrayWindowProc clears the alert when the timer fires.
  SetTimer(trayWindow_, kBalloonTimer, data.uTimeout, nullptr);
}

void WindowsMessageDisplay::ApplyTray(const TrayRequest& request, bool silent) {
  // Steps run in the struct's order, so a request that sets both hideIntoTray and
  // removeIconAndRestore ends with the page back on screen and no icon.
  if (request.hideIntoTray) {
    // A tray icon that cannot be shown leaves the page on screen.
    if (silent || ShowTrayIcon(request.tip)) {
      // In silent mode the page is hidden without any icon to click.
      if (const HWND page = PageWindow()) ShowWindow(page, SW_HIDE);
      minimisedToTray_ = true;
    }
  }
  if (request.showIcon && !silent) ShowTrayIcon(request.tip);
  if (request.restore) RestorePage();
  if (request.removeIconAndRestore) {
    HideTrayIcon();
    RestorePage();
  }
}

void WindowsMessageDisplay::RestoreFromTray() {
  const HWND page = PageWindow();
  if (page == nullptr) return;
  // A page hidden into the tray is restored in full, including an un-minimise; otherwise it is
  // only shown and brought forward.
  if (minimisedToTray_) {
    RestorePage();
    return;
  }
  ShowWindow(page, SW_SHOW);
  BringWindowToTop(page);
  SetForegroundWindow(page);
}

void WindowsMessageDisplay::RestorePage() {
  // Cleared first, even when there is no page window.
  minimisedToTray_ = false;
  const HWND page = PageWindow();
  if (page == nullptr) return;
  ShowWindow(page, SW_SHOW);
  BringWindowToTop(page);
  // SC_RESTORE also undoes a minimise, which SW_SHOW alone does not.
  SendMessageW(page, WM_SYSCOMMAND, SC_RESTORE, 0);
  SetForegroundWindow(page);
}

bool WindowsMessageDisplay::ShowTrayIcon(const Text& tip) {
  if (trayWindow_ == nullptr) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = TrayWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kTrayWindowClass;
    RegisterClassExW(&windowClass);  // already registered by an earlier display: fine
    // A message-only window (HWND_MESSAGE) is never visible; it only receives the icon's callback
    // and the balloon timer.
    trayWindow_ = CreateWindowExW(0, kTrayWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (trayWindow_ == nullptr) return false;
    // TrayWindowProc finds this display through the window's user data; messages that arrive
    // before this point see null and go to DefWindowProcW.
    SetWindowLongPtrW(trayWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = trayWindow_;
  data.uID = kTrayIconId;
  data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
  data.uCallbackMessage = kTrayCallback;
  data.hIcon = EngineIcon();
  CopyInto(data.szTip, std::size(data.szTip), tip);
  // An icon already shown is updated with the new tip; otherwise it is added, and iconShown_
  // records whether that worked.
  if (iconShown_) return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
  iconShown_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
  return iconShown_;
}

void WindowsMessageDisplay::HideTrayIcon() {
  if (!iconShown_) return;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = trayWindow_;
  data.uID = kTrayIconId;
  // Deleting needs only the window and id that identify the icon.
  Shell_NotifyIconW(NIM_DELETE, &data);
  iconShown_ = false;
}

LRESULT CALLBACK WindowsMessageDisplay::TrayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* display = reinterpret_cast<WindowsMessageDisplay*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (display != nullptr && message == kTrayCallback) {
    const UINT event = LOWORD(lParam);
    // A left click or a double click on the icon brings the page back; other mouse events are
    // ignored.
    if (event == WM_LBUTTONUP || event == WM_LBUTTONDBLCLK) display->RestoreFromTray();
    return 0;
  }
  if (message == WM_TIMER && wParam == kBalloonTimer) {
    // The timer is killed the first time it fires, so each balloon's timer fires once.
    KillTimer(window, kBalloonTimer);
    if (display != nullptr) display->Alert(false, false);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace quorvex

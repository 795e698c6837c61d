// Drives the windows of a child process through the Windows API, as a user
// would see them: finds its top-level windows, waits for one with a given
// class or caption, reads the texts of its controls and presses its buttons.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_process.h"

namespace quorvex::test_support {

// The window class of dialogs, message boxes among them.
inline constexpr std::wstring_view kDialogClass = L"#32770";

inline constexpr std::chrono::milliseconds kWindowBound{20000};

std::wstring ClassNameOf(HWND window);
std::wstring TextOf(HWND window);

// Every child window below window (children of children too), in the
// order EnumChildWindows gives them.
std::vector<HWND> ChildrenOf(HWND window);

// The top-level windows whose thread belongs to the process, visible or not,
// in z-order.
std::vector<HWND> TopLevelWindowsOf(DWORD processId);

// What a wanted window looks like; an empty field matches anything.
struct WindowMatch {
  std::wstring className = {};
  std::wstring caption = {};
  bool visibleOnly = true;
};

bool Matches(HWND window, const WindowMatch& match);

// Polls until a top-level window of the process matches, the process ends
// or the bound runs out; null in the last two cases.
HWND WaitForWindow(const ChildProcess& process, const WindowMatch& match,
                   std::chrono::milliseconds bound = kWindowBound);

// Watches the process until it ends: a description ("<class> \"<caption>\"")
// of every distinct matching window seen on the way. A process still running
// at the bound is killed, and exited is false.
struct WindowWatch {
  bool exited = false;
  DWORD exitCode = 0;
  std::vector<std::wstring> seen;
};

WindowWatch WatchUntilExit(ChildProcess& process, const WindowMatch& match,
                           std::chrono::milliseconds bound = kProcessBound);

// The texts a user reads on a dialog: its caption, the non-empty texts of
// its "Static" controls (a message box's message; its icon has no text) and
// the texts of its buttons, in child order.
struct WindowTexts {
  std::wstring caption = {};
  std::vector<std::wstring> statics;
  std::vector<std::wstring> buttons;
};

WindowTexts ReadTexts(HWND window);

// A button text as shown, without the "&" that marks its access key.
std::wstring WithoutAccessKey(std::wstring_view text);

// Posts BM_CLICK to the child button whose text (access key ignored) is
// text; false when there is no such button.
bool PressButton(HWND window, std::wstring_view text);

}  // namespace quorvex::test_support

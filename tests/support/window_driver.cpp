/*
 * Finds, reads and presses windows of a child process through plain Windows API calls. Top-level
 * windows come from EnumWindows filtered by owning process id, children from EnumChildWindows.
 * Matches combines visibility, a case-insensitive class check and an exact caption check, and the
 * two waiting functions poll it every 50 ms against a steady-clock deadline. Texts come through
 * bounded WM_GETTEXT messages, so a hung window makes a call fail instead of blocking it.
 */
#include "tests/support/window_driver.h"

#include <algorithm>
#include <thread>

namespace quorvex::test_support {
namespace {

constexpr std::chrono::milliseconds kPollInterval{50};
constexpr UINT kMessageBound = 5000;  // milliseconds

struct ProcessWindows {
  DWORD processId;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectProcessWindow(HWND window, LPARAM context) {
  auto* collected = reinterpret_cast<ProcessWindows*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == collected->processId) collected->windows.push_back(window);
  // Returning TRUE keeps the enumeration going over every window.
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM context) {
  reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
  return TRUE;
}


bool SameClass(const std::wstring& actual, std::wstring_view wanted) {
  // The final TRUE ignores case, so "static" matches "Static".
  return CompareStringOrdinal(actual.c_str(), static_cast<int>(actual.size()), wanted.data(),
                              static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

std::wstring ClassNameOf(HWND window) {
  wchar_t name[256] = {};
  const int length = GetClassNameW(window, name, 256);
  return std::wstring(name, length > 0 ? length : 0);
}

std::wstring TextOf(HWND window) {
  // WM_GETTEXT reads another process's control texts, where GetWindowTextW
  // would only return the caption of top-level windows. Bounded, so a hung
  // window fails the test instead of hanging it.
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageBound, &length)) return {};
  // One extra unit for the terminator WM_GETTEXT writes.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                           kMessageBound, &copied)) {
    return {};
  }
  // copied leaves out the terminator; a length of 5 gives a 6-unit buffer and a copied count of 5,
  // so the text is cut back to 5.
  text.resize(copied < text.size() ? copied : text.size() - 1);
  return text;
}

std::vector<HWND> TopLevelWindowsOf(DWORD processId) {
  ProcessWindows collected{processId, {}};
  EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(&collected));
  return collected.windows;
}

bool Matches(HWND window, const WindowMatch& match) {
  if (match.visibleOnly && !IsWindowVisible(window)) return false;
  if (!match.className.empty() && !SameClass(ClassNameOf(window), match.className)) return false;
  return match.caption.empty() || TextOf(window) == match.caption;
}

HWND WaitForWindow(const ChildProcess& process, const WindowMatch& match, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    // Windows are checked before exit and deadline, so a window present at the last poll is still
    // returned.
    for (HWND window : TopLevelWindowsOf(process.Id())) {
      if (Matches(window, match)) return window;
    }
    if (process.HasExited() || std::chrono::steady_clock::now() >= deadline) return nullptr;
    std::this_thread::sleep_for(kPollInterval);
  }
}

WindowWatch WatchUntilExit(ChildProcess& process, const WindowMatch& match, std::chrono::milliseconds bound) {
  WindowWatch watch;
  std::vector<HWND> known;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    const bool exited = process.HasExited();  // read first: windows seen below were there before
    for (HWND window : TopLevelWindowsOf(process.Id())) {
      // Windows are remembered by handle, so each one is described once however many polls see it.
      if (!Matches(window, match) || std::find(known.begin(), known.end(), window) != known.end()) continue;
      known.push_back(window);
      watch.seen.push_back(ClassNameOf(window) + L" \"" + TextOf(window) + L"\"");
    }
    if (exited) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      // At the deadline the process is killed and exited stays false.
      process.Kill();
      return watch;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  // Exit was already seen above, so a zero wait only collects the exit code.
  const std::optional<DWORD> exitCode = process.WaitForExit(std::chrono::milliseconds(0));
  watch.exited = exitCode.has_value();
  watch.exitCode = exitCode.value_or(0);
  return watch;
}

WindowTexts ReadTexts(HWND window) {
  WindowTexts texts;
  texts.caption = TextOf(window);
  for (HWND child : ChildrenOf(window)) {
    const std::wstring className = ClassNameOf(child);
    // Empty static texts, such as a message box icon's, are left out; buttons keep even empty
    // texts.
    if (SameClass(className, L"Static")) {
      std::wstring text = TextOf(child);
      if (!text.empty()) texts.statics.push_back(std::move(text));
    } else if (SameClass(className, L"Button")) {
      texts.buttons.push_back(WithoutAccessKey(TextOf(child)));
    }
  }
  return texts;
}

std::wstring WithoutAccessKey(std::wstring_view text) {
  std::wstring shown;
  for (size_t i = 0; i < text.size(); ++i) {
    // "&&" shows one "&"; a single "&" only underlines the next character.
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    shown.push_back(text[i]);
  }
  return shown;
}

bool PressButton(HWND window, std::wstring_view text) {
  for (HWND child : ChildrenOf(window)) {
    if (SameClass(ClassNameOf(child), L"Button") && WithoutAccessKey(TextOf(child)) == text) {
      // Posted, not sent: this returns without waiting for the click to be handled, and true only
      // means the message was queued.
      return PostMessageW(child, BM_CLICK, 0, 0) != FALSE;
    }
  }
  return false;
}

}  // namespace quorvex::test_support

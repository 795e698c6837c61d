/*
 * Finds a wizard page and its controls among a running setup's windows. WaitForPage polls the
 * process's top-level windows and recognises a page by its heading through ChildWithText, while
 * ChildOfClass picks controls by class and style.
 */
#include "tests/e2e/wizard_driving.h"

#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/window_driver.h"

namespace quorvex::e2e {

std::string ReadSource(const std::string& path) {
  // An unopened file yields no characters, so the result is empty.
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

HWND ChildWithText(HWND window, std::wstring_view text) {
  for (HWND child : test_support::ChildrenOf(window)) {
    if (test_support::WithoutAccessKey(test_support::TextOf(child)) == text) return child;
  }
  return nullptr;
}

HWND ChildOfClass(HWND window, std::wstring_view className, LONG style) {
  for (HWND child : test_support::ChildrenOf(window)) {
    // Class names compare without regard to case.
    if (_wcsicmp(test_support::ClassNameOf(child).c_str(), std::wstring(className).c_str()) != 0) continue;
    // With the default style of 0, the first child of the class matches.
    if ((GetWindowLongW(child, GWL_STYLE) & style) == style) return child;
  }
  return nullptr;
}

HWND WaitForPage(const test_support::ChildProcess& process, std::wstring_view heading,
                 std::chrono::milliseconds poll, std::chrono::milliseconds settle) {
  const auto end = std::chrono::steady_clock::now() + test_support::kWindowBound;
  // An exited process ends the wait at once with null.
  while (std::chrono::steady_clock::now() < end && !process.HasExited()) {
    for (HWND window : test_support::TopLevelWindowsOf(process.Id())) {
      // Layered windows are passed over, so a page still fading in is not taken.
      if (!IsWindowVisible(window) || (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0) continue;
      if (HWND label = ChildWithText(window, heading); label != nullptr && IsWindowVisible(label)) {
        // The settle pause lets the page paint before callers press or screenshot it.
        std::this_thread::sleep_for(settle);
        return window;
      }
    }
    std::this_thread::sleep_for(poll);
  }
  return nullptr;
}

}  // namespace quorvex::e2e

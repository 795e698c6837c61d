// Driving a setup's wizard pages from a test as a person would: finding a
// page by its heading and the controls on it.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <string_view>

#include "tests/support/child_process.h"

namespace quorvex::e2e {

// The bytes of a file of the source tree ("" when it cannot be read).
std::string ReadSource(const std::string& path);

// The child whose text (access key ignored) is text, or null.
HWND ChildWithText(HWND window, std::wstring_view text);

// The child of the class whose window style has all of the bits in style,
// or null.
HWND ChildOfClass(HWND window, std::wstring_view className, LONG style = 0);

// The setup's visible page that shows heading (a page still fading in does
// not count), polled every poll and given settle to paint; null when none
// comes within the bound or the process ends first.
HWND WaitForPage(const test_support::ChildProcess& process, std::wstring_view heading,
                 std::chrono::milliseconds poll = std::chrono::milliseconds(30),
                 std::chrono::milliseconds settle = std::chrono::milliseconds(300));

}  // namespace quorvex::e2e

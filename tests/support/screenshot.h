// A window as it shows on the display, saved as a 24-bit BMP file, and the
// folder beside the test program where tests keep their screenshots.
#pragma once

#include <windows.h>

#include <string>

namespace quorvex::test_support {

bool SaveScreenshot(HWND window, const std::wstring& path);

// <folder of the test program>\screenshots\<subfolder>, created.
std::wstring ScreenshotFolder(const std::wstring& subfolder);

}  // namespace quorvex::test_support

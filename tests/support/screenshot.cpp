/*
 * Copies the screen area under a window's rectangle into a 24-bit uncompressed bitmap file, and
 * builds a screenshots folder beside the running executable. The pixels come from the screen
 * device context, so whatever covers the window at that moment is captured too.
 */
#include "tests/support/screenshot.h"

namespace quorvex::test_support {

bool SaveScreenshot(HWND window, const std::wstring& path) {
  RECT frame;
  if (!GetWindowRect(window, &frame)) return false;
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A positive height makes the section bottom-up, which is the row order a bitmap file stores.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  // Copies from the screen at the window's screen coordinates.
  BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
  // GDI may batch drawing, so the flush makes sure the copied pixels are in the buffer before they
  // are read.
  GdiFlush();
  // Each row is padded to a multiple of four bytes, so a width of 101 gives 303 bytes, rounded up
  // to 304.
  const DWORD rowBytes = ((static_cast<DWORD>(width) * 3 + 3) & ~3u);
  const DWORD imageBytes = rowBytes * static_cast<DWORD>(height);
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  // The pixels follow straight after the two headers, since a 24-bit image has no color table.
  header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  header.bfSize = header.bfOffBits + imageBytes;
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof(header));
  bytes.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(info.bmiHeader));
  bytes.append(static_cast<const char*>(pixels), imageBytes);
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(file);
  return ok;
}

std::wstring ScreenshotFolder(const std::wstring& subfolder) {
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring folder(module);
  // Keeps the executable's folder by cutting the path at its last backslash.
  folder = folder.substr(0, folder.find_last_of(L'\\')) + L"\\screenshots";
  // The result is ignored, so a folder that already exists is simply reused.
  CreateDirectoryW(folder.c_str(), nullptr);
  if (!subfolder.empty()) {
    folder += L"\\" + subfolder;
    CreateDirectoryW(folder.c_str(), nullptr);
  }
  return folder;
}

}  // namespace quorvex::test_support

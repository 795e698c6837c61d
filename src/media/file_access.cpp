/*
 * Wraps the Win32 file calls for UTF-16 paths. Files are opened through one helper that turns a
 * failed open into a null handle closed by unique_ptr, so every return path releases the handle.
 * The path queries share FilledText, which calls again with the length Windows reports until the
 * text fits.
 */
#include "media/file_access.h"

#include <windows.h>

#include <memory>
#include <vector>

#include "media/entry_list.h"
#include "platform/wide_text.h"

namespace quorvex {

namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

FileHandle OpenFile(const Text& path, DWORD access, DWORD disposition) {
  // Only read sharing is granted, so other opens for writing fail while this handle is open.
  HANDLE handle = CreateFileW(Wide(path), access, FILE_SHARE_READ, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  // INVALID_HANDLE_VALUE is not null, so it is changed to null so that callers can test failure
  // with !file.
  return FileHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// Calls a Windows function that fills a wide buffer and returns the length
// it needs, growing the buffer until the answer fits.
template <typename Fill>
Text FilledText(Fill fill) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD length = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
    // A return of 0 means the call failed and gives empty text, and the callers below fall back on
    // that.
    if (length == 0) return Text();
    // When the buffer is large enough, these calls return the length without the terminator. When
    // it is too small, they return the size needed with the terminator. A 301-unit answer for a
    // 261-unit buffer resizes the buffer to 302, and the next call returns 300.
    if (length < buffer.size()) return FromWide(buffer.data(), length);
    buffer.resize(length + 1);
  }
}

}  // namespace

bool FileExists(TextView path) {
  const DWORD attributes = GetFileAttributesW(Wide(Text(path)));
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> ReadWholeFile(TextView path) {
  FileHandle file = OpenFile(Text(path), GENERIC_READ, OPEN_EXISTING);
  if (!file) return std::nullopt;
  LARGE_INTEGER size{};
  // Sizes above 0x7FFFFFFF are refused, so the size fits the DWORD of a single ReadFile.
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return std::nullopt;
  std::string content(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  // An empty file skips ReadFile and yields an empty string. A short read counts as failure.
  if (!content.empty() && (!ReadFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &read, nullptr) ||
                           read != content.size())) {
    return std::nullopt;
  }
  return content;
}

bool WriteWholeFile(TextView path, std::string_view content) {
  FileHandle file = OpenFile(Text(path), GENERIC_WRITE, CREATE_ALWAYS);
  if (!file) return false;
  DWORD written = 0;
  // CREATE_ALWAYS has already truncated any existing file, so empty content leaves an empty file
  // and reports success.
  return content.empty() || (WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written,
                                       nullptr) &&
                             written == content.size());
}

Text TemporaryFolder() {
  const Text shortForm = FilledText([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
  Text longForm = FilledText(
      [&](wchar_t* buffer, DWORD size) { return GetLongPathNameW(Wide(shortForm), buffer, size); });
  // If the long-name lookup fails, the short form is used.
  return WithTrailingBackslash(longForm.empty() ? shortForm : longForm);
}

Text OwnExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return Text();
    if (length < buffer.size()) return FromWide(buffer.data(), length);
    // GetModuleFileNameW returns the buffer size when it truncates and never the needed length, so
    // the buffer doubles until the returned length is below its size.
    buffer.resize(buffer.size() * 2);
  }
}

Text AbsolutePath(TextView path) {
  const Text relative(path);
  Text absolute = FilledText([&](wchar_t* buffer, DWORD size) {
    return GetFullPathNameW(Wide(relative), size, buffer, nullptr);
  });
  // On failure the path comes back unchanged.
  return absolute.empty() ? relative : absolute;
}

}  // namespace quorvex

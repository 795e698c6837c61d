/*
 * Reads the file version from a file's version resource and returns the default quadruple when any
 * step fails.
 */
#include "commands/file_version_windows.h"
#include "platform/wide_text.h"

#include <windows.h>

#include <vector>

namespace quorvex {
namespace {

constexpr DWORD kFixedFileInfoSignature = 0xFEEF04BD;

}  // namespace

VersionQuadruple FileVersionQuadruple(const Text& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(Wide(path), &ignored);
  if (size == 0) return {};
  std::vector<uint8_t> data(size);
  if (!GetFileVersionInfoW(Wide(path), 0, size, data.data())) return {};
  void* value = nullptr;
  UINT length = 0;
  // The root query yields the fixed file information; the length check keeps a shorter block from
  // being read.
  if (!VerQueryValueW(data.data(), L"\\", &value, &length) || value == nullptr || length < sizeof(VS_FIXEDFILEINFO)) {
    return {};
  }
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  if (fixed->dwSignature != kFixedFileInfoSignature) return {};
  // For dwFileVersionMS 0x000A0002 and dwFileVersionLS 0x00030004 the result is 10.2.3.4.
  return VersionQuadruple{HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                          HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
}

}  // namespace quorvex

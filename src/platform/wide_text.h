// UTF-16 engine text as the wchar_t strings of the Windows API (wchar_t is
// 16 bits wide there), without copying, and back.
#pragma once

#include <cwchar>
#include <string>

#include "platform/text.h"

namespace quorvex {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide strings are UTF-16");

// The text's zero-terminated buffer as a wide string.
inline const wchar_t* Wide(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// A copy of a view, for APIs that need a terminated or owned wide string.
inline std::wstring WideCopy(TextView text) {
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

inline Text FromWide(const wchar_t* wide) {
  return wide ? Text(reinterpret_cast<const char16_t*>(wide), std::wcslen(wide)) : Text();
}

inline Text FromWide(const wchar_t* wide, size_t length) {
  return Text(reinterpret_cast<const char16_t*>(wide), length);
}

inline Text FromWide(const std::wstring& wide) { return FromWide(wide.c_str(), wide.size()); }

}  // namespace quorvex

// UTF-16 engine text as the wchar_t strings of the Windows API (wchar_t is
// 16 bits wide there), without copying.
#pragma once

#include <cwchar>

#include "engine/text.h"

namespace quorvex {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide strings are UTF-16");

inline const wchar_t* WidePointer(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

inline Text TextFromWide(const wchar_t* wide) {
  return wide ? Text(reinterpret_cast<const char16_t*>(wide), std::wcslen(wide)) : Text();
}

inline Text TextFromWide(const wchar_t* wide, size_t length) {
  return Text(reinterpret_cast<const char16_t*>(wide), length);
}

}  // namespace quorvex

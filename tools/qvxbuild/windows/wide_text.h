// Text is UTF-16, as is wchar_t on Windows: Win32 calls get a view of the
// same code units.
#pragma once

#include <string>

#include "engine/text.h"

namespace quorvex::builder {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t is a UTF-16 code unit on Windows");

inline const wchar_t* Wide(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
inline Text FromWide(const wchar_t* text) { return Text(reinterpret_cast<const char16_t*>(text)); }

// "/" made "\" for Win32 paths.
Text WindowsPath(TextView path);

}  // namespace quorvex::builder

// Turns fuzzer bytes into engine text: the bytes are read as UTF-8, the way
// every outside text enters the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace quorvex::fuzz {

inline std::string_view Bytes(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

inline Text TextOf(const uint8_t* data, size_t size) { return Utf8ToText(Bytes(data, size)); }

// Single-byte strings of a form stream decoded as Latin-1: every byte maps
// to one character, so no input is refused on its code page.
inline Text Latin1Text(std::string_view bytes) {
  Text text;
  for (char c : bytes) text += static_cast<char16_t>(static_cast<uint8_t>(c));
  return text;
}

}  // namespace quorvex::fuzz

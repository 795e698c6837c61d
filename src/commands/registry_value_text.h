// How the registry commands show registry data to a script: the value types
// they know, the text of a value of each type, and the result markers of
// "Check Registry".
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace quorvex {

// Value type numbers as the registry stores them.
enum class RegistryValueType : uint32_t {
  None = 0,
  String = 1,          // REG_SZ
  ExpandString = 2,    // REG_EXPAND_SZ
  Binary = 3,          // REG_BINARY
  Dword = 4,           // REG_DWORD (little-endian)
  DwordBigEndian = 5,  // REG_DWORD_BIG_ENDIAN
  Link = 6,            // REG_LINK
  MultiString = 7,     // REG_MULTI_SZ
  Qword = 11,          // REG_QWORD
};

inline constexpr TextView kNoComputerMarker = u"NO$COMPUTER";
inline constexpr TextView kNoKeyMarker = u"NO$KEY";
inline constexpr TextView kNoValueMarker = u"NO$VALUE";
inline constexpr TextView kUnknownTypeMarker = u"UNKNOWN$TYPE";

// The name "Find All Registry" lists for the unnamed default value.
inline constexpr TextView kDefaultValueName = u"(Default)";

// The text of a value of type (the registry's type number) with these data
// bytes: strings as stored (not expanded), a DWORD as signed decimal, binary
// data as upper-case hex digit pairs, a string list joined with "$NEWLINE$".
// Any other type, or data that does not fit its type (a DWORD that is not
// four bytes), gives "UNKNOWN$TYPE".
Text RegistryValueText(uint32_t type, const std::vector<uint8_t>& data);

// Whether RegistryValueText can show a value of type with these data bytes.
bool RegistryValueReadable(uint32_t type, const std::vector<uint8_t>& data);

}  // namespace quorvex

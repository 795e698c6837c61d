// Decimal text of the floating-point values of form streams, exact both
// ways: parsing gives the nearest value of the type, and formatting gives the
// shortest text that parses back to the very same bits. Extended values are
// 80-bit (the long double of the x86 compilers this is built with).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex::builder {

using ExtendedBytes = std::array<uint8_t, 10>;

// text: an optional "-", digits, an optional fraction and exponent
// ("6.02E23"). Empty when the text is not such a number or its value is out
// of the type's range.
std::optional<ExtendedBytes> ParseExtended(std::string_view text);
std::optional<uint32_t> ParseSingle(std::string_view text);   // the float's bits
std::optional<uint64_t> ParseDouble(std::string_view text);   // the double's bits

// The shortest decimal text ("1.5", "-0.000125", "6.02E23"); it always holds
// a "." or an exponent, so it never reads as an integer. Empty for values no
// decimal text can give back (infinities, NaN, and the 80-bit encodings the
// floating-point unit does not accept as numbers).
std::optional<std::string> FormatExtended(const ExtendedBytes& value);
std::optional<std::string> FormatSingle(uint32_t bits);
std::optional<std::string> FormatDouble(uint64_t bits);

// The Extended holding exactly the value of a double.
ExtendedBytes ExtendedFromDouble(uint64_t doubleBits);

}  // namespace quorvex::builder

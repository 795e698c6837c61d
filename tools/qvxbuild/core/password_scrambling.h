// Web media passwords are stored scrambled in the compiled script. The engine
// reads a stored text as hexadecimal pairs, XORs the character at position i
// with i, and reads the result again as hexadecimal pairs with each pair's
// two digits swapped. ScramblePassword applies those steps backwards.
#pragma once

#include <optional>

#include "platform/text.h"

namespace quorvex::builder {

// Longest password the stored form can carry: the XOR by position must stay
// within one byte, so the intermediate text (two digits per character) may
// not exceed 256 characters.
inline constexpr size_t kMaxPasswordLength = 128;

// Empty when the password cannot be stored: longer than kMaxPasswordLength,
// or holding a character outside U+0001..U+00FF (one byte per character).
std::optional<Text> ScramblePassword(TextView password);

}  // namespace quorvex::builder

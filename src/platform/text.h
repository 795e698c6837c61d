// Text in the engine is UTF-16 (std::u16string): hashing, ordinal order and
// character codes are defined on UTF-16 code units. Files are UTF-8; these
// helpers convert at the edges and give the case-insensitive comparisons that
// variable names, list look-ups and build settings use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvex {

using Text = std::u16string;
using TextView = std::u16string_view;

// Simple one-to-one case mapping of a single code unit (Unicode default
// mapping, locale-independent, so the same on every machine).
char16_t LowerUnit(char16_t unit);
char16_t UpperUnit(char16_t unit);
Text LowerText(TextView text);
Text UpperText(TextView text);

bool EqualsIgnoreCase(TextView left, TextView right);
bool StartsWithIgnoreCase(TextView text, TextView prefix);
// Position of the first case-insensitive occurrence of needle at or after from.
size_t FindIgnoreCase(TextView text, TextView needle, size_t from = 0);
// Every case-insensitive occurrence of pattern replaced by replacement.
Text ReplaceAllIgnoreCase(TextView text, TextView pattern, TextView replacement);
// Every exact occurrence of pattern replaced by replacement.
Text ReplaceAll(TextView text, TextView pattern, TextView replacement);

// ELF hash of the lower-cased key (the variable store's bucket hash).
uint32_t ElfHashIgnoreCase(TextView key);
// ELF hash of the key as it stands.
uint32_t ElfHash(TextView key);
// A faster hash for indexes whose order is never observed.
uint64_t FastHashIgnoreCase(TextView key);

// UTF-8 <-> UTF-16. Malformed input becomes U+FFFD; it never throws.
Text Utf8ToText(std::string_view utf8);
std::string TextToUtf8(TextView text);

// ASCII literal to Text, for messages and tests.
Text AsciiText(std::string_view ascii);

// Decimal integers as the script writes them: an optional sign and at least
// one digit, nothing else. Return false when the text is not such a number or
// does not fit.
bool ParseInt32(TextView text, int32_t& value);
bool ParseInt64(TextView text, int64_t& value);
bool IsIntegerText(TextView text);
Text IntToText(int64_t value);

}  // namespace quorvex

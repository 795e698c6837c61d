/*
 * Converts between decimal text and the bits of 32-, 64- and 80-bit floats. Parsing runs a strict
 * syntax check and then strtof, strtod or strtold. Formatting prints with "%g" at rising
 * precision, passes each text through Tidy, and keeps the first text that the matching parser
 * turns back into identical bits. Extended values cross to long double by copying ten bytes, the
 * layout the static_assert demands.
 */
#include "qvxbuild/core/float_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace quorvex::builder {
namespace {

static_assert(std::numeric_limits<long double>::digits == 64 && sizeof(long double) >= 10,
              "Extended values are handled as the x87 80-bit long double");

// Admits only the form the header promises. The extra forms strto* accept (a leading "+" or blank,
// ".5", "5.", "inf", "nan", hexadecimal) are refused here, and "1." fails at its empty fraction.
bool IsDecimalNumber(std::string_view text) {
  size_t i = 0;
  const auto digits = [&] {
    const size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > start;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (!digits()) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == text.size();
}

// strto* parse in the C locale's format, which this process never changes.
template <typename Float, typename Parse>
std::optional<Float> ParseWith(std::string_view text, Parse parse) {
  if (!IsDecimalNumber(text)) return std::nullopt;
  const std::string terminated(text);
  errno = 0;
  char* end = nullptr;
  const Float value = parse(terminated.c_str(), &end);
  // Unread text, or an overflow to infinity, gives no value: for a float, "1E39" overflows and is
  // refused.
  if (end != terminated.c_str() + terminated.size() || std::isinf(value)) return std::nullopt;
  // Underflow (ERANGE with a tiny result) still gives the nearest value.
  if (errno == ERANGE && std::fabs(value) > 1) return std::nullopt;
  return value;
}

ExtendedBytes BytesOf(long double value) {
  ExtendedBytes bytes{};
  std::memcpy(bytes.data(), &value, bytes.size());
  return bytes;
}

long double LongDoubleOf(const ExtendedBytes& bytes) {
  long double value = 0;
  std::memcpy(&value, bytes.data(), bytes.size());
  return value;
}

// "%g" output in the form of the text files: "e+05" becomes "E5", "e-05"
// "E-5", and a plain integer gains ".0".
std::string Tidy(std::string text) {
  const size_t e = text.find('e');
  if (e == std::string::npos) {
    // 3.0 prints as "3" and negative zero as "-0"; both gain ".0", so the result never reads as an
    // integer.
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
  }
  std::string exponent = text.substr(e + 1);
  std::string sign;
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    if (exponent[0] == '-') sign = "-";
    exponent.erase(0, 1);
  }
  while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
  return text.substr(0, e) + "E" + sign + exponent;
}

// The first precision whose text parses back to the same bits.
template <typename Print, typename Same>
std::optional<std::string> Shortest(int maxDigits, Print print, Same same) {
  // For 100000.0 as a double, one digit prints "1e+05", which Tidy makes "1E5". That parses back
  // to the same bits, so the loop stops at once. The limits 21, 17 and 9 are the digit counts that
  // round-trip 64-, 53- and 24-bit significands.
  for (int digits = 1; digits <= maxDigits; ++digits) {
    const std::string text = Tidy(print(digits));
    if (same(text)) return text;
  }
  // Reached for 80-bit encodings whose bytes no parsed value reproduces.
  return std::nullopt;
}

}  // namespace

std::optional<ExtendedBytes> ParseExtended(std::string_view text) {
  const std::optional<long double> value = ParseWith<long double>(text, std::strtold);
  if (!value) return std::nullopt;
  return BytesOf(*value);
}

std::optional<uint32_t> ParseSingle(std::string_view text) {
  const std::optional<float> value = ParseWith<float>(text, std::strtof);
  if (!value) return std::nullopt;
  uint32_t bits;
  std::memcpy(&bits, &*value, sizeof bits);
  return bits;
}

std::optional<uint64_t> ParseDouble(std::string_view text) {
  const std::optional<double> value = ParseWith<double>(text, std::strtod);
  if (!value) return std::nullopt;
  uint64_t bits;
  std::memcpy(&bits, &*value, sizeof bits);
  return bits;
}

std::optional<std::string> FormatExtended(const ExtendedBytes& value) {
  const long double number = LongDoubleOf(value);
  if (!std::isfinite(number)) return std::nullopt;
  return Shortest(
      21,
      [number](int digits) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*Lg", digits, number);
        return std::string(buffer);
      },
      [&value](const std::string& text) {
        const std::optional<ExtendedBytes> parsed = ParseExtended(text);
        // All ten bytes are compared, sign included, so negative zero needs "-0.0" and does not
        // match "0.0".
        return parsed && *parsed == value;
      });
}

std::optional<std::string> FormatSingle(uint32_t bits) {
  float number;
  std::memcpy(&number, &bits, sizeof number);
  if (!std::isfinite(number)) return std::nullopt;
  return Shortest(
      9,
      [number](int digits) {
        char buffer[64];
        // Widening a float to double is exact, and the check uses ParseSingle, so each text must
        // name the float itself.
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(number));
        return std::string(buffer);
      },
      [bits](const std::string& text) { return ParseSingle(text) == bits; });
}

std::optional<std::string> FormatDouble(uint64_t bits) {
  double number;
  std::memcpy(&number, &bits, sizeof number);
  if (!std::isfinite(number)) return std::nullopt;
  return Shortest(
      17,
      [number](int digits) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, number);
        return std::string(buffer);
      },
      [bits](const std::string& text) { return ParseDouble(text) == bits; });
}

ExtendedBytes ExtendedFromDouble(uint64_t doubleBits) {
  double number;
  std::memcpy(&number, &doubleBits, sizeof number);
  // Exact, because long double has a wider significand and exponent range than double: 0.1 as a
  // double keeps that double's value, not the 80-bit value nearest 0.1.
  return BytesOf(static_cast<long double>(number));
}

}  // namespace quorvex::builder

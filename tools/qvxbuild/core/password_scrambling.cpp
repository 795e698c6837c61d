#include "qvxbuild/core/password_scrambling.h"

namespace quorvex::builder {
namespace {

constexpr char16_t kDigits[] = u"0123456789ABCDEF";

}  // namespace

std::optional<Text> ScramblePassword(TextView password) {
  if (password.size() > kMaxPasswordLength) return std::nullopt;
  // Each character as two hexadecimal digits, low digit first.
  Text swapped;
  for (char16_t c : password) {
    if (c == 0 || c > 0xFF) return std::nullopt;
    swapped += kDigits[c & 0x0F];
    swapped += kDigits[c >> 4];
  }
  // Each of those digits XOR its position, written as two hexadecimal digits.
  Text stored;
  for (size_t i = 0; i < swapped.size(); ++i) {
    const unsigned code = static_cast<unsigned>(swapped[i]) ^ static_cast<unsigned>(i);
    stored += kDigits[(code >> 4) & 0x0F];
    stored += kDigits[code & 0x0F];
  }
  return stored;
}

}  // namespace quorvex::builder

/*
 * Produces random registry-form GUIDs from any RandomSource and checks text against that form. The
 * 128 bits come from two Next64 calls: the first fills bytes 0 to 7, most significant byte first,
 * and the second fills bytes 8 to 15.
 */
#include "qvxbuild/core/random_source.h"

namespace quorvex::builder {

uint64_t SystemRandomSource::Next64() {
  // random_device yields 32 bits per call.
  return (uint64_t{device_()} << 32) | uint64_t{device_()};
}

Text NewGuidText(RandomSource& random) {
  uint8_t bytes[16];
  const uint64_t high = random.Next64();
  const uint64_t low = random.Next64();
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<uint8_t>(high >> (56 - 8 * i));
    bytes[8 + i] = static_cast<uint8_t>(low >> (56 - 8 * i));
  }
  // Example: if high is 0x0123456789ABCDEF, byte 6 is 0xCD and becomes 0x4D, so the third group
  // reads 4DEF.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  Text text = u"{";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += u'-';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  text += u'}';
  return text;
}

bool IsGuidText(TextView text) {
  // 38 characters are 32 digits, four hyphens and two braces; the version and variant bits are not
  // checked here.
  if (text.size() != 38 || text.front() != u'{' || text.back() != u'}') return false;
  for (size_t i = 1; i < 37; ++i) {
    const char16_t c = text[i];
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (c != u'-') return false;
    } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
      return false;
    }
  }
  return true;
}

}  // namespace quorvex::builder

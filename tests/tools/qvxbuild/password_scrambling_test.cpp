/*
 * Checks ScramblePassword against a separate model of how the engine reads a stored password, so
 * any change on either side shows up as a mismatch. The round trips cover punctuation, characters
 * up to 0xFF and the longest allowed password. The refusals cover one character too many, a
 * character above 0xFF and a NUL.
 */
#include "qvxbuild/core/password_scrambling.h"

#include <gtest/gtest.h>

namespace quorvex::builder {
namespace {

// Fails the test on any character that is not a hexadecimal digit, and returns 0 so the
// unscrambling can still go on.
int HexValue(char16_t digit) {
  if (digit >= u'0' && digit <= u'9') return digit - u'0';
  if (digit >= u'A' && digit <= u'F') return digit - u'A' + 10;
  if (digit >= u'a' && digit <= u'f') return digit - u'a' + 10;
  ADD_FAILURE() << "not a hexadecimal digit: " << int(digit);
  return 0;
}

// The engine's reading, step by step: hexadecimal pairs, XOR by position,
// hexadecimal pairs again with the digits of each pair swapped.
Text Unscramble(TextView stored) {
  Text middle;
  for (size_t i = 0; i + 1 < stored.size(); i += 2) {
    middle += static_cast<char16_t>(HexValue(stored[i]) * 16 + HexValue(stored[i + 1]));
  }
  for (size_t i = 0; i < middle.size(); ++i) middle[i] = static_cast<char16_t>(middle[i] ^ i);
  Text password;
  for (size_t i = 0; i + 1 < middle.size(); i += 2) {
    password += static_cast<char16_t>(HexValue(middle[i + 1]) * 16 + HexValue(middle[i]));
  }
  return password;
}

TEST(PasswordScrambling, KnownValue) {
  // "A" = 0x41 -> digits swapped "14" -> '1' ^ 0 = 0x31, '4' ^ 1 = 0x35.
  EXPECT_EQ(ScramblePassword(u"A"), Text(u"3135"));
  EXPECT_EQ(ScramblePassword(u""), Text(u""));
}

TEST(PasswordScrambling, TheEngineReadsBackEveryStorablePassword) {
  const std::vector<Text> passwords = {u"s3cret", u"pw", u"with space, comma \"quote\"", u"\u00C4\u00FF\u0001~",
                                       Text(kMaxPasswordLength, u'z')};
  for (const Text& password : passwords) {
    const std::optional<Text> stored = ScramblePassword(password);
    ASSERT_TRUE(stored) << TextToUtf8(password);
    // Each character becomes two hexadecimal digits, and each of those becomes two more, so every
    // character takes four stored characters.
    EXPECT_EQ(stored->size(), 4 * password.size());
    EXPECT_EQ(Unscramble(*stored), password);
  }
}

TEST(PasswordScrambling, RefusesWhatTheStoredFormCannotCarry) {
  EXPECT_FALSE(ScramblePassword(Text(kMaxPasswordLength + 1, u'z')));
  EXPECT_FALSE(ScramblePassword(u"\u65E5"));
  EXPECT_FALSE(ScramblePassword(Text(1, u'\0')));
}

}  // namespace
}  // namespace quorvex::builder

/*
 * Tests the Text helpers: UTF-8 conversion in both directions with U+FFFD for input that cannot be
 * converted, and case mapping together with the case-insensitive compare, hash, find and replace
 * built on it. It also tests integer parsing that accepts only an optional sign and digits within
 * range.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

// Covers empty text, an embedded NUL that must not end the string, and a character outside the
// BMP, which takes a surrogate pair in Text and four bytes in UTF-8.
TEST(Utf8Conversion, RoundTripsEveryPlane) {
  const Text samples[] = {u"", u"plain", u"Gr\u00FC\u00DFe", u"\u65E5\u672C\u8A9E", u"emoji \U0001F600 end",
                          Text(1, u'\0') + u"nul inside"};
  for (const Text& sample : samples) {
    EXPECT_EQ(Utf8ToText(TextToUtf8(sample)), sample);
  }
  EXPECT_EQ(TextToUtf8(u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
}

// Each bad sequence yields one U+FFFD. A lead byte whose continuation is missing is dropped on its
// own, so the next byte still decodes as itself.
TEST(Utf8Conversion, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string utf8;
    Text expected;
  } cases[] = {
      {"a\xFF" "b", u"a\uFFFDb"},             // invalid lead byte
      {"a\xC3", u"a\uFFFD"},                  // truncated sequence at the end
      {"\xC3(", u"\uFFFD("},                  // missing continuation keeps the next byte
      {"\xC0\xAF", u"\uFFFD"},                // overlong form
      {"\xED\xA0\x80", u"\uFFFD"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},        // beyond U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToText(c.utf8), c.expected) << c.utf8;
  // An unpaired surrogate has no UTF-8 form.
  EXPECT_EQ(TextToUtf8(Text(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

TEST(CaseMapping, FollowsUnicodeBeyondAscii) {
  EXPECT_EQ(LowerText(u"PATH \u00C4\u00D6\u00DC \u0391\u03A3 \u0416 \uFF21"), u"path \u00E4\u00F6\u00FC \u03B1\u03C3 \u0436 \uFF41");
  EXPECT_EQ(UpperText(u"path \u00E4 \u03C3 \u0436"), u"PATH \u00C4 \u03A3 \u0416");
  // Mappings that would change the length are not applied.
  EXPECT_EQ(UpperText(u"\u00DF"), u"\u00DF");
  EXPECT_EQ(LowerText(u"\u0130"), u"\u0130");
  EXPECT_TRUE(EqualsIgnoreCase(u"TargetDir\u00C9", u"TARGETDIR\u00E9"));
  EXPECT_FALSE(EqualsIgnoreCase(u"abc", u"abd"));
  EXPECT_FALSE(EqualsIgnoreCase(u"abc", u"ab"));
  EXPECT_EQ(ElfHashIgnoreCase(u"Path"), ElfHashIgnoreCase(u"PATH"));
}

TEST(CaseMapping, ElfHashMatchesItsDefinition) {
  // h = (h << 4) + c; the top nibble is folded back in and cleared.
  EXPECT_EQ(ElfHash(u"A"), 0x41u);
  // 0x41 shifted left by four is 0x410, and adding 0x42 gives 0x452. No fold happens until bits
  // reach the top nibble.
  EXPECT_EQ(ElfHash(u"AB"), 0x41u * 16 + 0x42u);
  uint32_t expected = 0;
  for (char16_t c : Text(u"a long key that overflows")) {
    expected = (expected << 4) + c;
    // A set top nibble g is XORed into bits 4 to 7 through g >> 24 and then cleared, so the hash
    // always stays below 2^28.
    if (uint32_t g = expected & 0xF0000000u) expected = (expected ^ (g >> 24)) & ~g;
  }
  EXPECT_EQ(ElfHash(u"a long key that overflows"), expected);
  // The case-insensitive hash of upper-case text equals the plain hash of its lower-case form.
  EXPECT_EQ(ElfHashIgnoreCase(u"A LONG KEY THAT OVERFLOWS"), expected);
}

TEST(TextSearch, ReplaceAndFindIgnoringCase) {
  // Matches do not overlap, and scanning resumes after each replacement, which is why "aaa" with
  // "aa" gives "ba".
  EXPECT_EQ(ReplaceAllIgnoreCase(u"#a# and #A##a#", u"#A#", u"x"), u"x and xx");
  EXPECT_EQ(ReplaceAll(u"aaa", u"aa", u"b"), u"ba");
  EXPECT_EQ(FindIgnoreCase(u"xxABC", u"abc"), 2u);
  EXPECT_EQ(FindIgnoreCase(u"ab", u"abc"), TextView::npos);
}

TEST(IntegerText, AcceptsSignAndDigitsOnlyWithinRange) {
  struct Case {
    Text text;
    bool fits32;
    int32_t value;
  } cases[] = {
      {u"0", true, 0},
      {u"+17", true, 17},
      {u"-17", true, -17},
      {u"2147483647", true, 2147483647},
      {u"-2147483648", true, INT32_MIN},
      {u"2147483648", false, 0},
      {u"-2147483649", false, 0},
      {u"", false, 0},
      {u"+", false, 0},
      {u" 1", false, 0},
      {u"1 ", false, 0},
      {u"0x10", false, 0},
      {u"1e3", false, 0},
  };
  for (const Case& c : cases) {
    int32_t value = 0;
    EXPECT_EQ(ParseInt32(c.text, value), c.fits32) << TextToUtf8(c.text);
    if (c.fits32) {
      EXPECT_EQ(value, c.value);
    }
  }
  EXPECT_TRUE(IsIntegerText(u"99999999999"));  // an integer, even if it does not fit
  int64_t big = 0;
  EXPECT_TRUE(ParseInt64(u"-9223372036854775808", big));
  EXPECT_EQ(big, INT64_MIN);
  EXPECT_FALSE(ParseInt64(u"9223372036854775808", big));
  EXPECT_EQ(IntToText(-42), u"-42");
}

}  // namespace
}  // namespace quorvex

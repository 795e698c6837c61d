/*
 * Checks the condition primitives against tables of inputs and expected results. CompareOperands
 * takes a left operand, an operator code and a right operand. When both sides parse as 32-bit
 * integers it compares them as numbers, otherwise as ordinal text, and code 6 compares them as
 * versions. ParseVersion splits dotted text into four parts, and VersionIsGreater compares those
 * parts in order and lets ParseVersion's EConvertError through.
 */
#include <gtest/gtest.h>

#include "engine/conditions.h"
#include "engine/engine_error.h"

namespace quorvex {
namespace {

// One row: the three texts CompareOperands receives and the boolean it must return.
struct Comparison {
  const char16_t* left;
  const char16_t* code;
  const char16_t* right;
  bool result;
};

TEST(Conditions, CompareOperandsByKind) {
  const Comparison cases[] = {
      // Both integers: numbers, and every code but "2" tests equality.
      {u"10", u"2", u"9", true},
      {u"9", u"2", u"10", false},
      {u"1234", u"1", u"23", false},
      {u"1234", u"3", u"1234", true},
      {u"007", u"0", u"7", true},
      {u"-5", u"2", u"-6", true},
      {u"+3", u"4", u"3", true},
      // Otherwise texts.
      {u"b", u"2", u"a10", true},
      {u"a10", u"2", u"b", false},
      {u"Z", u"2", u"a", false},  // ordinal: upper case sorts first
      {u"abc", u"0", u"abc", true},
      {u"abc", u"0", u"ABC", false},
      {u"abc", u"4", u"ABC", true},
      {u"Hello World", u"1", u"World", true},
      {u"Hello World", u"1", u"world", false},
      {u"Hello World", u"3", u"WORLD", true},
      {u"1234x", u"1", u"23", true},
      {u"", u"0", u"", true},
      // 33 bits is not an integer: compared as text.
      {u"9999999999", u"2", u"10", true},
      {u"4294967296", u"0", u"0", false},
      // Versions, for numbers too.
      {u"1.10", u"6", u"1.9", true},
      {u"1.9", u"6", u"1.10", false},
      {u"1.2", u"6", u"1.2.0.0", false},
      {u"10", u"6", u"9", true},
      // Unknown codes are false.
      {u"a", u"7", u"a", false},
      {u"a", u"", u"a", false},
      {u"a", u"00", u"a", false},
  };
  // The streamed operands name the failing row, since the loop gives rows no names of their own.
  for (const Comparison& test : cases) {
    EXPECT_EQ(CompareOperands(test.left, test.code, test.right), test.result)
        << TextToUtf8(test.left) << " " << TextToUtf8(test.code) << " " << TextToUtf8(test.right);
  }
}

TEST(Conditions, ParseVersionParts) {
  struct Case {
    const char16_t* text;
    VersionParts parts;
  };
  // A missing part, or a non-number after the last dot, counts as 0. In "1.2.3.4.5" the fourth
  // part becomes 0.
  const Case cases[] = {
      {u"1.2.3.4", {1, 2, 3, 4}},  {u"1.10", {1, 10, 0, 0}},   {u"", {0, 0, 0, 0}},
      {u"7", {7, 0, 0, 0}},        {u"1.2.x", {1, 2, 0, 0}},   {u"1.2.3.beta", {1, 2, 3, 0}},
      {u"1.2.3.4.5", {1, 2, 3, 0}}, {u"1.", {1, 0, 0, 0}},     {u"x", {0, 0, 0, 0}},
  };
  for (const Case& test : cases) EXPECT_EQ(ParseVersion(test.text), test.parts) << TextToUtf8(test.text);
}

// Each text has a non-number before a dot, so the throw comes from parsing. The message quotes the
// offending part.
TEST(Conditions, NonNumericPartBeforeDotIsAnError) {
  for (const TextView text : {u"1.x.3", u"a.1", u"1..2", u"1.2.3a.4"}) {
    EXPECT_THROW(ParseVersion(text), EConvertError) << TextToUtf8(text);
  }
  try {
    VersionIsGreater(u"1.x.3", u"1");
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), u"'x' is not a valid integer value");
  }
}

TEST(Conditions, VersionOrderIsLexicographicOnParts) {
  EXPECT_TRUE(VersionIsGreater(u"2.0", u"1.99.99.99"));
  EXPECT_TRUE(VersionIsGreater(u"1.2.3.5", u"1.2.3.4"));
  EXPECT_FALSE(VersionIsGreater(u"1.2.3.4", u"1.2.3.4"));
  EXPECT_FALSE(VersionIsGreater(u"1.2.3.x", u"1.2.3"));
}

}  // namespace
}  // namespace quorvex

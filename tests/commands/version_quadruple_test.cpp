/*
 * Tests VersionQuadruple, a version with four unsigned parts. ParseVersionText reads it from text,
 * operator> compares two versions, and VersionText writes one back. Parsing fills missing parts
 * with zero and ignores anything past the fourth part. It throws EConvertError when a part before
 * the last dot is not a plain number that fits in 32 bits.
 */
#include "commands/version_quadruple.h"

#include <gtest/gtest.h>

#include "engine/engine_error.h"

namespace quorvex {
namespace {

TEST(VersionQuadruple, ParsesPartByPart) {
  struct Case {
    const char16_t* text;
    VersionQuadruple expected;
  };
  const Case cases[] = {
      {u"1.2.3.4", {1, 2, 3, 4}},
      {u"1.2.3", {1, 2, 3, 0}},
      {u"1.2.3.x", {1, 2, 3, 0}},  // a last part that is not a number counts as 0
      {u"1.2.", {1, 2, 0, 0}},
      {u"7", {7, 0, 0, 0}},
      {u"", {0, 0, 0, 0}},
      {u"10.0.19041.1", {10, 0, 19041, 1}},
      {u"4294967295.0.0.4294967295", {4294967295u, 0, 0, 4294967295u}},
      {u"1.2.3.4.5", {1, 2, 3, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseVersionText(c.text), c.expected) << TextToUtf8(c.text);
}

TEST(VersionQuadruple, APartBeforeTheLastDotMustBeANumber) {
  // "1.2.3.4.y.6" throws because "y" comes before a later dot, and 4294967296 throws because it
  // does not fit in 32 bits.
  for (const char16_t* text : {u"1.x.3", u"a.1", u"1..2", u".5", u"4294967296.1", u"-1.2", u"1.2.3.4.y.6"}) {
    EXPECT_THROW(ParseVersionText(text), EConvertError) << TextToUtf8(text);
  }
}

TEST(VersionQuadruple, OrdersFromMajorToBuildAsUnsignedNumbers) {
  struct Case {
    VersionQuadruple left;
    VersionQuadruple right;
    bool greater;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, {1, 2, 3, 4}, false},
      {{1, 2, 3, 4}, {1, 2, 3, 0}, true},
      {{1, 2, 3, 5}, {1, 2, 3, 4}, true},
      {{1, 2, 3, 4}, {1, 2, 4, 0}, false},
      {{2, 0, 0, 0}, {1, 65535, 65535, 65535}, true},
      {{0x80000000u, 0, 0, 0}, {1, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.left > c.right, c.greater) << TextToUtf8(VersionText(c.left)) << " vs " << TextToUtf8(VersionText(c.right));
  }
  EXPECT_EQ(VersionText({4294967295u, 0, 65535, 1}), u"4294967295.0.65535.1");
}

}  // namespace
}  // namespace quorvex

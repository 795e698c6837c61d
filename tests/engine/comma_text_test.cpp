/*
 * Checks that EncodeCommaText and DecodeCommaText invert each other. Fixed cases pin the exact
 * encoding, others show how the decoder reads loose text, and a seeded random run covers lists
 * built from the characters the format treats specially.
 */
#include "engine/comma_text.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

using Items = std::vector<Text>;

// Quotes appear only for an item with a blank, comma, quote or tab, or for a lone empty item; that
// keeps one empty item apart from no items. Inner quotes are doubled.
TEST(CommaText, EncodesWithQuotingOnlyWhereNeeded) {
  struct Case {
    Items items;
    Text encoded;
  } cases[] = {
      {{}, u""},
      {{u""}, u"\"\""},
      {{u"", u""}, u","},
      {{u"a", u"b"}, u"a,b"},
      {{u"a", u""}, u"a,"},
      {{u"", u"a"}, u",a"},
      {{u"with space"}, u"\"with space\""},
      {{u"a,b"}, u"\"a,b\""},
      {{u"say \"hi\""}, u"\"say \"\"hi\"\"\""},
      {{u"tab\there"}, u"\"tab\there\""},
      {{u"C:\\Program Files\\App\\", u"TRUE"}, u"\"C:\\Program Files\\App\\\",TRUE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeCommaText(c.items), c.encoded);
    EXPECT_EQ(DecodeCommaText(c.encoded), c.items) << TextToUtf8(c.encoded);
  }
}

TEST(CommaText, ParsingEndsUnquotedItemsAtBlanks) {
  EXPECT_EQ(DecodeCommaText(u"a b,c"), (Items{u"a", u"b", u"c"}));
  EXPECT_EQ(DecodeCommaText(u"  a , b  "), (Items{u"a", u"b"}));
  // A quoted item ends at its closing quote, and whatever follows starts a new item even without a
  // comma.
  EXPECT_EQ(DecodeCommaText(u"\"a\"b"), (Items{u"a", u"b"}));
  EXPECT_EQ(DecodeCommaText(u"\"unterminated, still"), (Items{u"unterminated, still"}));
  EXPECT_EQ(DecodeCommaText(u"a,,b"), (Items{u"a", u"", u"b"}));
  EXPECT_EQ(DecodeCommaText(u"   "), Items{});
}

TEST(CommaText, EveryListRoundTrips) {
  // Items built from the characters that matter to the format.
  const Text alphabet = Text(u"a ,\"\t") + char16_t(0) + u"\u00E9$";
  for (uint32_t seed = 0; seed < 2000; ++seed) {
    Items items;
    // A small linear congruential generator, seeded per run, gives 0 to 4 items of 0 to 3
    // characters each, so any failure repeats exactly.
    uint32_t state = seed * 2654435761u + 1;
    const size_t count = state % 5;
    for (size_t i = 0; i < count; ++i) {
      Text item;
      state = state * 1103515245u + 12345u;
      for (size_t length = (state >> 16) % 4; length > 0; --length) {
        state = state * 1103515245u + 12345u;
        item.push_back(alphabet[(state >> 16) % alphabet.size()]);
      }
      items.push_back(item);
    }
    EXPECT_EQ(DecodeCommaText(EncodeCommaText(items)), items) << TextToUtf8(EncodeCommaText(items));
  }
}

}  // namespace
}  // namespace quorvex

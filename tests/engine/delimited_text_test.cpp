/*
 * Checks JoinDelimitedText, which joins items with | and quotes only an item holding a blank,
 * quote, |, tab or control character, doubling inner quotes; empty items stay bare.
 */
#include "engine/delimited_text.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

TEST(DelimitedText, QuotesOnlyItemsThatNeedIt) {
  struct Case {
    std::vector<Text> items;
    const char16_t* joined;
  };
  const Case cases[] = {
      {{}, u""},
      {{u"C:\\a\\c.txt"}, u"C:\\a\\c.txt"},
      {{u"C:\\a\\a b.txt", u"C:\\a\\c.txt"}, u"\"C:\\a\\a b.txt\"|C:\\a\\c.txt"},
      {{u"say \"hi\"", u"a|b", u"tab\there", u"line\x01"}, u"\"say \"\"hi\"\"\"|\"a|b\"|\"tab\there\"|\"line\x01\""},
      // A comma is no reason to quote here, unlike comma text.
      {{u"a,b", u"\u00e9t\u00e9"}, u"a,b|\u00e9t\u00e9"},
      {{u"a", u"", u"b"}, u"a||b"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinDelimitedText(c.items), Text(c.joined)) << TextToUtf8(c.joined);
}

}  // namespace
}  // namespace quorvex

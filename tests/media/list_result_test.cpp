/*
 * FormatListResult joins paths with "|", quoting those that hold a space, quote, pipe or tab and
 * doubling inner quotes; FormatListError prefixes an error text.
 */
#include "media/list_result.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

TEST(ListResult, FormatsPathsAsDelimitedText) {
  struct Case {
    std::vector<Text> paths;
    const char16_t* expected;
  };
  // A single empty path is quoted; an empty path among others is not.
  const Case cases[] = {
      {{}, u""},
      {{u""}, u"\"\""},
      {{u"readme.txt"}, u"readme.txt"},
      {{u"my file.txt", u"sub\\plain.txt"}, u"\"my file.txt\"|sub\\plain.txt"},
      {{u"say \"hi\".txt", u"a|b", u"tab\there"}, u"\"say \"\"hi\"\".txt\"|\"a|b\"|\"tab\there\""},
      {{u"a", u"", u"b"}, u"a||b"},
  };
  for (const Case& test : cases) EXPECT_EQ(FormatListResult(test.paths), Text(test.expected));
  EXPECT_EQ(FormatListError(u"#1003"), u"#ERROR\\#1003");
}

}  // namespace
}  // namespace quorvex

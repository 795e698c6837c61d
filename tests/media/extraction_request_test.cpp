/*
 * Checks that an ExtractionRequest survives being written as UTF-8 lines and read back, how
 * ParseTextLines splits bytes into lines, and where the items file sits next to a request file.
 */
#include "media/extraction_request.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

TEST(ExtractionRequest, RoundTripsThroughUtf8Lines) {
  ExtractionRequest request;
  request.archive = u"C:\\Média\\pakket één.7z";
  request.password = u"p\u00e4ss \u4e2d";
  request.destination = u"C:\\Ziel\\";
  request.withoutPaths = true;
  request.overwrite = false;
  const std::string text = FormatExtractionRequest(request);
  // The fields go out in order, each ending in CRLF, with the two flags last as TRUE and FALSE.
  EXPECT_TRUE(text.ends_with("\r\nC:\\Ziel\\\r\nTRUE\r\nFALSE\r\n"));
  const ExtractionRequest parsed = ParseExtractionRequest(text);
  EXPECT_EQ(parsed.archive, request.archive);
  EXPECT_EQ(parsed.password, request.password);
  EXPECT_EQ(parsed.destination, request.destination);
  EXPECT_TRUE(parsed.withoutPaths);
  EXPECT_FALSE(parsed.overwrite);
}

TEST(ExtractionRequest, ReadsByteOrderMarkOtherLineBreaksAndMissingLines) {
  // The LF ends the archive line and the lone CR ends an empty password line. Lowercase true still
  // counts, and the missing fifth line leaves overwrite false.
  const ExtractionRequest parsed = ParseExtractionRequest("\xEF\xBB\xBF" "a.7z\n\rdest\r\ntrue");
  EXPECT_EQ(parsed.archive, u"a.7z");
  EXPECT_EQ(parsed.password, u"");
  EXPECT_EQ(parsed.destination, u"dest");
  EXPECT_TRUE(parsed.withoutPaths);
  EXPECT_FALSE(parsed.overwrite);
}

TEST(ExtractionRequest, SplitsLines) {
  struct Case {
    std::string text;
    std::vector<Text> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\xEF\xBB\xBF", {}},
      {"\r\n", {u""}},
      {"#1018", {u"#1018"}},
      {"one\r\ntwo\r\n", {u"one", u"two"}},
      {"one\n\ntwo", {u"one", u"", u"two"}},
      {"\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\rx", {u"\u00e9t\u00e9", u"x"}},
  };
  for (const Case& test : cases) EXPECT_EQ(ParseTextLines(test.text), test.lines) << test.text;
  EXPECT_EQ(ParseTextLines(FormatTextLines({u"a b", u"", u"\u00fc"})), (std::vector<Text>{u"a b", u"", u"\u00fc"}));
  // The items file name is the request path with "items" appended and no separator.
  EXPECT_EQ(ItemsFilePath(u"C:\\Temp\\{GUID}"), u"C:\\Temp\\{GUID}items");
}

}  // namespace
}  // namespace quorvex

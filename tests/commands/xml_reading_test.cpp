/*
 * Checks the two ways of reading one parsed catalog, both returning lists of texts.
 * ElementSettings follows a backslash element path. EvaluateXPathChain runs XPath expressions
 * joined by + and turns each result node into text of a chosen kind. Loading is also tested on its
 * own: malformed input leaves no document and both readers yield nothing, and UTF-16 input is
 * written back in UTF-16.
 */
#include "commands/xml_reading.h"

#include <gtest/gtest.h>

#include "engine/engine_error.h"

namespace quorvex::testing {
namespace {

// The groups and the direct children share the name item, and one item spans two lines. This tests
// which item a path descends through and how line feeds are marked.
constexpr std::string_view kCatalog = R"(<?xml version="1.0"?>
<root>
  <group name="g1"><item>first</item></group>
  <group name="g2"><item>second</item></group>
  <item id="a">one</item>
  <item>two
lines</item>
  <item id="c">three</item>
</root>)";

class XmlReading : public ::testing::Test {
 protected:
  // Loaded without kept white space, so indentation does not show up in the joined element texts.
  void SetUp() override { ASSERT_TRUE(document.Load(kCatalog, false)); }
  XmlDocument document;
};

TEST_F(XmlReading, ElementSettingsByPath) {
  struct Case {
    TextView path;
    TextView attribute;
    std::vector<Text> expected;
  };
  // Element names are case-sensitive and empty path segments are skipped. An element's text joins
  // the text of all its descendants, as the root case shows.
  const Case cases[] = {
      // The last in document order comes first; line feeds become markers.
      {u"root\\item", u"", {u"three", u"two$NEWLINE$lines", u"one"}},
      {u"root\\item", u"id", {u"c", u"a"}},
      // Above the last level the first of a name leads on.
      {u"root\\group\\item", u"", {u"first"}},
      {u"root\\\\group\\item\\", u"", {u"first"}},
      {u"root", u"", {u"firstsecondonetwo$NEWLINE$linesthree"}},
      {u"Root\\item", u"", {}},
      {u"root\\nothing\\item", u"", {}},
      {u"", u"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ElementSettings(document, c.path, c.attribute), c.expected) << TextToUtf8(c.path);
  }
}

TEST_F(XmlReading, XPathChainsAndResultKinds) {
  struct Case {
    TextView query;
    int32_t kind;
    std::vector<Text> expected;
  };
  // Kind 0 gives markup, 1 the node name, 2 the value and 3 the text content. An element's value
  // is empty. Relative queries start at the document element.
  const Case cases[] = {
      {u"item/@id", 2, {u"a", u"c"}},
      {u"item/@id", 1, {u"id", u"id"}},
      {u"item/@id", 0, {u"id=\"a\"", u"id=\"c\""}},
      {u"group[@name='g2']", 3, {u"second"}},
      {u"group[@name='g2']", 0, {u"<group name=\"g2\"><item>second</item></group>"}},
      {u"item[1]/text()", 1, {u"#text"}},
      {u"item[1]/text()", 2, {u"one"}},
      {u"item", 2, {u"", u"", u""}},
      // Each expression runs on the first node the previous one chose.
      {u"group + item", 3, {u"first"}},
      {u" group[2] + item + @x ", 2, {}},
      {u"nothing + item", 3, {}},
      {u"/root/item[@id='c']", 5, {u""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EvaluateXPathChain(document, c.query, c.kind), c.expected) << TextToUtf8(c.query) << " " << c.kind;
  }
}

TEST_F(XmlReading, MalformedQueriesAreScriptErrors) {
  EXPECT_THROW(EvaluateXPathChain(document, u"item[", 0), EEngineError);
  // count() is valid XPath but yields a number rather than nodes, and it is refused as well.
  EXPECT_THROW(EvaluateXPathChain(document, u"count(item)", 0), EEngineError);
  // A trailing + with no expression after it is a chain syntax error.
  EXPECT_THROW(EvaluateXPathChain(document, u"item +", 0), EEngineError);
}

TEST(XmlDocumentLoad, MalformedOrEmptyInputLeavesNoDocument) {
  // The inputs are empty input, unbalanced tags, a comment with no element, stray leading bytes,
  // and bare text.
  for (std::string_view input : {"", "<root><open></root>", "<!-- only a comment -->", "\xFF\xFE<", "text"}) {
    XmlDocument document;
    EXPECT_FALSE(document.Load(input, false)) << input;
    EXPECT_FALSE(document.DocumentElement());
    EXPECT_TRUE(ElementSettings(document, u"root", u"").empty());
    // After a failed load, both readers return empty lists rather than throwing.
    EXPECT_TRUE(EvaluateXPathChain(document, u"/", 1).empty());
  }
}

TEST(XmlDocumentLoad, Utf16FilesAreReadAndWrittenBackInUtf16) {
  const std::u16string source = u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"\u00e9\u4e2d\"/>";
  // The UTF-16 code units are used as raw bytes, in the order they lie in memory.
  const std::string bytes(reinterpret_cast<const char*>(source.data()), source.size() * 2);
  XmlDocument document;
  ASSERT_TRUE(document.Load(bytes, false));
  EXPECT_EQ(document.DocumentElement().Attribute(u"a"), Text(u"\u00e9\u4e2d"));
  // Saving with no format reproduces the input bytes, byte order mark and UTF-16 declaration
  // included.
  const std::string saved = document.Save(XmlOutputFormat::None);
  const std::u16string expected = u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"\u00e9\u4e2d\"/>";
  EXPECT_EQ(saved, std::string(reinterpret_cast<const char*>(expected.data()), expected.size() * 2));
}

}  // namespace
}  // namespace quorvex::testing

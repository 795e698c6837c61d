/*
 * Exercises the XML editing core directly, without files. MakeEdit builds an XmlEdit from the same
 * path text, numeric mode and attribute list a script gives. Edited loads an input, applies the
 * edit and saves it without layout. ApplyXmlEdit reports whether the document needs saving, and
 * Edited turns a false result into nullopt. Further tests cover new documents with a declared
 * encoding, names that cannot be written, layout, and the syntax of the attribute list.
 */
#include "commands/xml_editing.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "commands/xml_reading.h"
#include "engine/engine_error.h"

namespace quorvex::testing {
namespace {

// Two items with ids and an empty other element. This lets the cases tell "the last of a name"
// apart from "all matches".
constexpr std::string_view kItems =
    R"(<root><item id="1">one</item><item id="2">two</item><other/></root>)";

XmlEdit MakeEdit(TextView path, int32_t mode, TextView text = u"", TextView attributes = u"", bool all = false) {
  XmlEdit edit;
  edit.path = SplitElementPath(path);
  edit.mode = XmlEditModeOf(mode);
  edit.text = Text(text);
  // The attribute list is a comma text of quoted name,value items, parsed as shown in the last
  // test of this file.
  edit.attributes = ParseAttributeList(attributes);
  edit.allMatches = all;
  return edit;
}

// The document after the edit (saved without layout), or nullopt when the
// edit asks for no save.
std::optional<std::string> Edited(std::string_view input, const XmlEdit& edit) {
  XmlDocument document;
  if (!input.empty()) {
    // An empty input stands for a new document with no root. A non-empty input must load, so a bad
    // fixture fails here rather than as a wrong edit.
    EXPECT_TRUE(document.Load(input, false));
  }
  if (!ApplyXmlEdit(document, edit)) return std::nullopt;
  // Saved with no format and no kept white space, so each expectation is a single line.
  return SavedXml(document, XmlOutputFormat::None, false);
}

TEST(XmlEditing, ModesOnAnExistingDocument) {
  struct Case {
    const char* what;
    TextView path;
    int32_t mode;
    TextView text;
    TextView attributes;
    bool all;
    std::optional<std::string> expected;
  };
  // Each case starts from a fresh load of kItems. Modes 0 to 4 are set, modify, add, delete and
  // delete attributes. Set and delete change only the last match unless all matches is on. Modify
  // ignores attribute names the element lacks. Add without all matches appends even an exact
  // duplicate. Deleting the root saves an empty document.
  const Case cases[] = {
      {"set takes the last of a name", u"root\\item", 0, u"new", u"\"id,9\"", false,
       R"(<root><item id="1">one</item><item id="9">new</item><other/></root>)"},
      {"set with all matches changes every one", u"root\\item", 0, u"", u"\"id,7\"", true,
       R"(<root><item id="7">one</item><item id="7">two</item><other/></root>)"},
      {"set creates a missing path", u"root\\new\\leaf", 0, u"v", u"\"a,b\"", false,
       R"(<root><item id="1">one</item><item id="2">two</item><other/><new><leaf a="b">v</leaf></new></root>)"},
      {"set replaces a root of another name", u"config\\x", 0, u"", u"", false, R"(<config><x/></config>)"},
      {"modify skips attributes that are not there", u"root\\item", 1, u"", u"\"id,5\",\"extra,1\"", false,
       R"(<root><item id="1">one</item><item id="5">two</item><other/></root>)"},
      {"modify of a missing element saves nothing", u"root\\missing\\leaf", 1, u"t", u"", false, std::nullopt},
      {"modify under another root saves nothing", u"config\\item", 1, u"t", u"", false, std::nullopt},
      {"add appends even when one matches", u"root\\item", 2, u"one", u"\"id,1\"", false,
       R"(<root><item id="1">one</item><item id="2">two</item><other/><item id="1">one</item></root>)"},
      {"add with all matches finds it present", u"root\\item", 2, u"one", u"\"id,1\"", true, std::nullopt},
      {"add with all matches needs the same attributes", u"root\\item", 2, u"one", u"", true,
       R"(<root><item id="1">one</item><item id="2">two</item><other/><item>one</item></root>)"},
      {"delete removes the matching element only", u"root\\item", 3, u"one", u"\"id,1\"", false,
       R"(<root><item id="2">two</item><other/></root>)"},
      {"delete without a match saves nothing", u"root\\item", 3, u"one", u"\"id,2\"", false, std::nullopt},
      {"delete of the document element", u"root", 3, u"", u"", false, ""},
      {"delete attributes named in the list", u"root\\item", 4, u"", u"\"id,x\"", false,
       R"(<root><item id="1">one</item><item>two</item><other/></root>)"},
      {"delete all attributes with an empty list", u"root\\item", 4, u"", u"", true,
       R"(<root><item>one</item><item>two</item><other/></root>)"},
      {"a one-name path targets the document element", u"root", 0, u"", u"\"v,1\"", false,
       R"(<root v="1"><item id="1">one</item><item id="2">two</item><other/></root>)"},
  };
  for (const Case& c : cases) {
    // The case description is streamed, so a failing row names itself.
    EXPECT_EQ(Edited(kItems, MakeEdit(c.path, c.mode, c.text, c.attributes, c.all)), c.expected) << c.what;
  }
}

TEST(XmlEditing, DeleteWithAllMatchesRemovesEveryMatch) {
  constexpr std::string_view input = R"(<r><i>a</i><i>b</i><i>a</i></r>)";
  // Without all matches, only the last matching i (the third) is removed. With all matches, both
  // a's go.
  EXPECT_EQ(Edited(input, MakeEdit(u"r\\i", 3, u"a", u"", false)), R"(<r><i>a</i><i>b</i></r>)");
  EXPECT_EQ(Edited(input, MakeEdit(u"r\\i", 3, u"a", u"", true)), R"(<r><i>b</i></r>)");
}

TEST(XmlEditing, MultiLineTextMatchesWithCrLf) {
  XmlDocument document;
  ASSERT_TRUE(document.Load("<r><i>a\r\nb</i></r>", false));
  // The CR LF edit text matches the loaded multi-line text, so add with all matches finds it
  // present and reports no save.
  EXPECT_FALSE(ApplyXmlEdit(document, MakeEdit(u"r\\i", 2, u"a\r\nb", u"", true)));
}

TEST(XmlEditing, NewDocumentGetsDeclarationAndNestedPath) {
  XmlDocument document;
  // A document holding only a declaration and no root, as for a new file.
  document.AddDeclaration(u"ISO-8859-1");
  // Every level of a\b\c is created under the rootless document.
  ASSERT_TRUE(ApplyXmlEdit(document, MakeEdit(u"a\\b\\c", 0, u"caf\u00e9")));
  // The declaration names Latin-1, so the text is written in it.
  EXPECT_EQ(SavedXml(document, XmlOutputFormat::None, false),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a><b><c>caf\xE9</c></b></a>");
}

TEST(XmlEditing, LatinOneDocumentsWithWiderCharactersAreWrittenAsUtf8) {
  // Latin-1 has no byte for U+03A9: writing it would put "?" in the value
  // (or break a name), so the file becomes UTF-8 and says so.
  for (const auto& [path, text, expected] :
       {std::tuple<TextView, TextView, std::string_view>{
            u"a\\b", u"\u03a9", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><b>\xCE\xA9</b></a>"},
        {u"a\\\u03a9", u"x", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><\xCE\xA9>x</\xCE\xA9></a>"}}) {
    XmlDocument document;
    document.AddDeclaration(u"ISO-8859-1");
    // The first row puts U+03A9 in element text, the second in an element name. Both must switch
    // the declaration to UTF-8.
    ASSERT_TRUE(ApplyXmlEdit(document, MakeEdit(path, 0, text)));
    const std::string saved = SavedXml(document, XmlOutputFormat::None, false);
    EXPECT_EQ(saved, expected);
    XmlDocument reloaded;
    // Reloading confirms the rewritten declaration agrees with the bytes that follow it.
    EXPECT_TRUE(reloaded.Load(saved, false));
  }
}

TEST(XmlEditing, NamesThatCannotBeWrittenAreRefused) {
  XmlDocument document;
  // Each throw comes from creating something the XML name rules forbid: a blank in an element
  // name, a < in an attribute name, or a name that starts with a digit.
  EXPECT_THROW(ApplyXmlEdit(document, MakeEdit(u"root\\bad name", 0)), EEngineError);
  EXPECT_THROW(ApplyXmlEdit(document, MakeEdit(u"root", 0, u"", u"\"a<b,1\"")), EEngineError);
  EXPECT_THROW(ApplyXmlEdit(document, MakeEdit(u"1root", 0)), EEngineError);
  // An edit that only changes what exists never creates, so it needs no check.
  EXPECT_FALSE(ApplyXmlEdit(document, MakeEdit(u"root\\bad name", 1)));
}

TEST(XmlEditing, LayoutIsRebuiltUnlessWhiteSpaceIsKept) {
  constexpr std::string_view input = "<r>\n      <a>1</a>\n</r>";
  XmlDocument preserved;
  // Loaded with white space kept, so the indentation text nodes stay in the tree.
  ASSERT_TRUE(preserved.Load(input, true));
  ASSERT_TRUE(ApplyXmlEdit(preserved, MakeEdit(u"r\\b", 0, u"2")));
  // With white space kept, the old layout stays around the new element.
  EXPECT_EQ(SavedXml(preserved, XmlOutputFormat::None, true), "<r>\n      <a>1</a>\n<b>2</b></r>");
  // Without it, the indented form is rebuilt from the bare structure.
  EXPECT_EQ(SavedXml(preserved, XmlOutputFormat::Indented, false), "<r>\n  <a>1</a>\n  <b>2</b>\n</r>\n");
  // Flat output is the rebuilt form without the indent, and both rebuilt forms end with a line
  // feed.
  EXPECT_EQ(SavedXml(preserved, XmlOutputFormat::Flat, false), "<r>\n<a>1</a>\n<b>2</b>\n</r>\n");
}

TEST(XmlEditing, AttributeListItemsAreCommaTextsOfNameAndValue) {
  // Each level quotes what holds a blank or a comma.
  const std::vector<XmlAttributeItem> items = ParseAttributeList(u"\"name,\"\"a b\"\"\",only,\"v,\"\"x,y\"\"\"");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].name, u"name");
  EXPECT_EQ(items[0].value, u"a b");
  EXPECT_EQ(items[1].name, u"only");
  EXPECT_EQ(items[1].value, u"");
  EXPECT_EQ(items[2].name, u"v");
  EXPECT_EQ(items[2].value, u"x,y");
}

}  // namespace
}  // namespace quorvex::testing

// The plain logic behind a page: property rules as the rules file writes
// them and as they fire, the target folder the pickers produce, the charset
// names, and the template texts with their translations.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "wizard/charset_override.h"
#include "wizard/control_texts.h"
#include "wizard/html_rendering.h"
#include "wizard/property_rules.h"
#include "wizard/target_folder.h"

namespace quorvex {
namespace {

TEST(PropertyRules, CutsEachLineAtItsSeparators) {
  struct Case {
    const char16_t* line;
    PropertyRule rule;
  };
  // A rule's fields run as component, property, negation and value, then the target component,
  // property and value. "<>" sets the negation, and "IF" alone gives a default rule.
  const Case cases[] = {
      {u"IF (Agree.Checked = True)  THEN  Next.Enabled := True;",
       {u"Agree", u"Checked", false, u"True", u"Next", u"Enabled", u"True"}},
      {u"IF (Agree.Checked <> True)  THEN  Next.Enabled := False;",
       {u"Agree", u"Checked", true, u"True", u"Next", u"Enabled", u"False"}},
      // A reference value keeps its dot; the first dot alone splits the component.
      {u"IF (Edit1.Text = Edit2.Text)  THEN  Label1.Caption := Edit1.Text;",
       {u"Edit1", u"Text", false, u"Edit2.Text", u"Label1", u"Caption", u"Edit1.Text"}},
      // A line cut short keeps what it has.
      {u"IF (Agree.Checked = True", {u"Agree", u"Checked", false, u"True", u"", u"", u""}},
      {u"IF", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParsePropertyRule(c.line), c.rule) << TextToUtf8(c.line);
  }
}

TEST(PropertyRules, ReadsAFileSkippingBlankLinesAndTheByteOrderMark) {
  // The byte order mark is dropped, CRLF and LF both end a line, and lines of blanks or of nothing
  // are skipped, so these five lines hold two rules.
  const std::vector<PropertyRule> rules = ParsePropertyRules(
      u"\uFEFFIF (A.Checked = True)  THEN  B.Enabled := True;\r\n\r\n  \r\nIF (A.Checked <> True)  THEN  B.Enabled := False;\n");
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].component, u"A");
  EXPECT_TRUE(rules[1].negated);
}

// Controls as a map of "CONTROL.PROPERTY" to text, as a page would answer.
class MapSubject : public RuleSubject {
 public:
  // Keys are upper-case "CONTROL.PROPERTY", the form Key builds for every lookup.
  std::map<Text, Text> values;

  // A key not in the map gives no value, so a control the page lacks is told apart from one whose
  // text is empty.
  std::optional<Text> PropertyText(TextView component, TextView property) const override {
    const auto found = values.find(Key(component, property));
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
  // Only keys already in the map can be written. An unknown one is refused with false and nothing
  // is added, so a rule can never create a control.
  bool SetPropertyText(TextView component, TextView property, TextView value) override {
    const auto found = values.find(Key(component, property));
    if (found == values.end()) return false;
    found->second = Text(value);
    return true;
  }

 private:
  // Both parts are upper-cased, so "Agree" and "Checked" find "AGREE.CHECKED" whatever case the
  // rule was written in.
  static Text Key(TextView component, TextView property) { return UpperText(component) + u"." + UpperText(property); }
};

TEST(PropertyRules, FireOnlyWhenTheConditionHoldsAndResolveReferences) {
  // On the first pass Agree.Checked is "False", so the first rule does not fire and the second
  // sets Next.Enabled to False. Name.Text and Copy.Text both read "Ada", so Echo.Caption takes the
  // value that Name.Text refers to.
  const std::vector<PropertyRule> rules = ParsePropertyRules(
      u"IF (Agree.Checked = True)  THEN  Next.Enabled := True;\n"
      u"IF (Agree.Checked <> True)  THEN  Next.Enabled := False;\n"
      u"IF (Name.Text = Copy.Text)  THEN  Echo.Caption := Name.Text;\n"
      u"IF (Name.Text <> 1.5)  THEN  Version.Caption := 1.5;\n"
      u"IF (Ghost.Text = )  THEN  Found.Caption := never;\n");
  MapSubject page;
  page.values = {{u"AGREE.CHECKED", u"False"}, {u"NEXT.ENABLED", u"True"},   {u"NAME.TEXT", u"Ada"},
                 {u"COPY.TEXT", u"Ada"},       {u"ECHO.CAPTION", u""},      {u"VERSION.CAPTION", u""},
                 {u"FOUND.CAPTION", u""}};
  ApplyPropertyRules(rules, page);
  EXPECT_EQ(page.values[u"NEXT.ENABLED"], u"False");
  EXPECT_EQ(page.values[u"ECHO.CAPTION"], u"Ada");
  // No control named 1: the value stays literal.
  EXPECT_EQ(page.values[u"VERSION.CAPTION"], u"1.5");
  // A missing control reads "", which equals an empty value.
  EXPECT_EQ(page.values[u"FOUND.CAPTION"], u"never");

  // With Agree ticked, the first rule fires and the negated one does not, so the same rules turn
  // Next back on.
  page.values[u"AGREE.CHECKED"] = u"True";
  ApplyPropertyRules(rules, page);
  EXPECT_EQ(page.values[u"NEXT.ENABLED"], u"True");
}

TEST(TargetFolder, CarriesTheMissingTailOverToThePickedFolder) {
  // Only these four folders exist. Each folder is looked up both upper-cased and as given, because
  // "C:\Apps\" is stored in mixed case.
  const std::set<Text> existing = {u"C:\\", u"C:\\Apps\\", u"D:\\", u"D:\\Tools\\"};
  const FolderExistsTest exists = [&](TextView folder) { return existing.count(UpperText(folder)) != 0 || existing.count(Text(folder)) != 0; };
  // TargetTail is the part of the target below its nearest existing folder, ending in a backslash;
  // here "C:\Apps\" exists and "Maker\Product\" does not. When no folder exists, not even the
  // drive Q:\, the whole path after the drive is the tail and a backslash is added.
  EXPECT_EQ(TargetTail(u"C:\\Apps\\Maker\\Product\\", exists), u"Maker\\Product\\");
  EXPECT_EQ(TargetTail(u"C:\\Apps\\", exists), u"");
  EXPECT_EQ(TargetTail(u"", exists), u"");
  EXPECT_EQ(TargetTail(u"Q:\\Vendor\\App", exists), u"Vendor\\App\\");
  // The nearest existing folder comes back with its backslash, though the path given has none.
  EXPECT_EQ(NearestExistingFolder(u"C:\\Apps\\Maker\\Product", exists), u"C:\\Apps\\");

  struct Case {
    const char16_t* picked;
    const char16_t* expected;
  };
  const Text target = u"C:\\Apps\\Maker\\Product\\";
  // A picked folder at or above the target, compared without case and on whole folder names,
  // leaves the target as it is. Any other folder gets the tail appended, so "C:\App" and
  // "C:\Apps\Mak" become new parents for "Maker\Product\".
  const Case cases[] = {
      {u"C:\\Apps", u"C:\\Apps\\Maker\\Product\\"},      // a folder above the target keeps it
      {u"c:\\apps\\maker\\", u"C:\\Apps\\Maker\\Product\\"},
      {u"D:\\Tools", u"D:\\Tools\\Maker\\Product\\"},
      {u"C:\\App", u"C:\\App\\Maker\\Product\\"},        // a text prefix only is another folder
      {u"C:\\Apps\\Mak", u"C:\\Apps\\Mak\\Maker\\Product\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PickedTargetFolder(c.picked, target, u"Maker\\Product\\"), c.expected) << TextToUtf8(c.picked);
  }
}

TEST(CharsetOverride, KnowsTheGdiNamesInAnyCase) {
  // The names are the GDI charset constants, matched in any case. An unknown name or an empty one
  // gives no number.
  EXPECT_EQ(CharsetNumber(u"russian_charset"), 204);
  EXPECT_EQ(CharsetNumber(u"ANSI_CHARSET"), 0);
  EXPECT_EQ(CharsetNumber(u"OEM_CHARSET"), 255);
  EXPECT_EQ(CharsetNumber(u"KOI8"), std::nullopt);
  EXPECT_EQ(CharsetNumber(u""), std::nullopt);
}

TEST(ControlTexts, RecordTheFirstTextAndFindTranslationsByDialogAndControl) {
  ControlTextTemplates templates;
  // The first text given for a dialog and control is recorded and returned. A later call for the
  // same pair, in any case, gets the recorded "$TITLE$ Setup" back instead of its own expanded
  // text, while another dialog records its own.
  EXPECT_EQ(templates.Template(u"welcome.dfm", u"Title", u"$TITLE$ Setup"), u"$TITLE$ Setup");
  EXPECT_EQ(templates.Template(u"WELCOME.DFM", u"title", u"Demo Setup"), u"$TITLE$ Setup");
  EXPECT_EQ(templates.Template(u"finish.dfm", u"Title", u"Done"), u"Done");

  // The three lists run in parallel: dialog names, control names, texts. Find matches dialog and
  // control without case and returns a pointer to the text, or null. The first entry does not
  // match because its control is "Other", so the second answers.
  DialogTranslations translations{{u"welcome.dfm", u"Welcome.dfm", u"finish.dfm"},
                                  {u"Other", u"TITLE", u"Title"},
                                  {u"x", u"Willkommen", u"Fertig"}};
  ASSERT_NE(translations.Find(u"WELCOME.DFM", u"title"), nullptr);
  EXPECT_EQ(*translations.Find(u"WELCOME.DFM", u"title"), u"Willkommen");
  EXPECT_EQ(translations.Find(u"welcome.dfm", u"Missing"), nullptr);
}

TEST(HtmlRendering, ShowsTextHeadingsAndLinksAsRichText) {
  struct Case {
    const char16_t* html;
    const char* rtfBody;  // what follows the header, before the closing brace
  };
  const Case cases[] = {
      {u"<h1>Title</h1><p>Some   text\r\n here.</p>", "{\\b \\fs36 Title\\par }Some text here.\\par "},
      {u"<a href=\"http://example.com/\">site</a>", "{\\ul\\cf1 site} (http://example.com/)"},
      {u"<script>alert(1)</script><style>p{}</style><!-- note -->Shown", "Shown"},
      {u"<ul><li>one<li>two</ul>", "\\u8226? one\\par \\u8226? two\\par "},
      {u"a &amp; b &lt;c&gt; &#233;&#x20AC; &bogus; {\\}", "a & b <c> \\u233?\\u8364? &bogus; \\{\\\\\\}"},
      {u"<b>bold</b><br><i>it</i>", "\\b bold\\b0 \\line \\i it\\i0 "},
      {u"<p>unclosed <a href='x'", "unclosed "},
      // Tags closed that were never opened, or never closed: the groups balance.
      {u"</h1></a><a href='x'>open <h2>h", "{\\ul\\cf1 open \\par {\\b \\fs30 h}}"},
  };
  for (const Case& c : cases) {
    const std::string rtf = RenderHtmlAsRtf(c.html);
    // The fixed header: one font, a colour table whose entry 1 is the link blue, and a 9-point
    // default size, since \fs counts half points.
    const std::string header = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red0\\green0\\blue238;}\\f0\\fs18 ";
    ASSERT_EQ(rtf.substr(0, header.size()), header);
    EXPECT_EQ(rtf.substr(header.size()), std::string(c.rtfBody) + "}") << TextToUtf8(c.html);
  }
}

}  // namespace
}  // namespace quorvex

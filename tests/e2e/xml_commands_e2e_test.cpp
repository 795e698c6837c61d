// The XML commands in real runs on files the test writes: "Edit XML File" in
// each mode (the file's bytes afterwards, whether it was rewritten at all,
// its backups), "Get XML File Settings" and "Evaluate XPath Query" on a
// well-formed, a malformed and a missing file, and a file that another
// program holds open.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/file_machine.h"
#include "tests/e2e/script_text.h"
#include "tests/e2e/setup_fixture.h"

namespace quorvex::e2e {
namespace {

using Records = std::vector<std::string>;
using Attributes = std::vector<std::pair<std::string, std::string>>;

// The parameters of one "Edit XML File" line after the file.
struct XmlEditLine {
  // Element names from the document element down, joined by backslashes, as in
  // config\\app\\option.
  const char* path;
  // Element text for the edit; the delete-attributes cases leave it empty and pass only
  // attributes, or nothing at all.
  const char* text = "";
  // Name and value pairs; the delete-attributes cases give empty values, so only the names count
  // there, and giving no pairs removes every attribute.
  Attributes attributes = {};
  // By the case names below: 0 sets, 1 modifies only what exists, 2 adds, 3 deletes elements and 4
  // deletes attributes.
  int mode = 0;
  // Without it the edit touches only the last element the path matches; with it, every match.
  bool allMatches = false;
  // 1 is the flat format, with each element on its own line, and 2 is the indented one; most cases
  // keep the default 0.
  int format = 0;
  // Keeps the white-space text between elements, so only the changed value differs in the written
  // file.
  bool preserveWhiteSpace = false;
  // Each edit that sets this makes the next numbered backup, holding the file as it was before
  // that edit.
  bool backup = false;
  // Names the encoding in a new file's declaration, and the new file's bytes use it too, so the
  // UTF-8 é in the text becomes the single byte E9 under ISO-8859-1.
  const char* encoding = "UTF-8";
};

// One scenario on one file: its starting bytes, its edit lines in script order, and what must be
// on disk once the whole script has run.
struct XmlEditCase {
  const char* name;
  std::optional<std::string> before;  // nothing: no file
  std::vector<XmlEditLine> edits;
  // Compared byte for byte, so the declaration, the quote style and the line ends all matter.
  std::string after;
  std::vector<std::string> backups = {};  // contents of ".backup. 0", ".backup. 1", ...
  bool sameFile = false;                  // the file must not even be rewritten
};

// Script flags are spelled TRUE and FALSE.
const char* Flag(bool value) { return value ? "TRUE" : "FALSE"; }

// The attribute list: a comma text of items that are comma texts of name and value.
std::string AttributeList(const Attributes& attributes) {
  std::string list;
  for (const auto& [name, value] : attributes) {
    if (!list.empty()) list += ',';
    // The pair's own comma text goes through Quoted before joining, so the comma between a name
    // and its value is not read as a break between pairs.
    list += Quoted(CommaText({name, value}));
  }
  return list;
}

// One script line with the arguments in the command's order: file, encoding, format, path, text,
// attribute list, mode, all matches, white space, backup.
std::string EditLine(const std::string& file, const XmlEditLine& edit) {
  return "Edit XML File(" + Quoted(file) + ", " + Quoted(edit.encoding) + ", " + std::to_string(edit.format) + ", " +
         Quoted(edit.path) + ", " + Quoted(edit.text) + ", " + Quoted(AttributeList(edit.attributes)) + ", " +
         std::to_string(edit.mode) + ", " + Flag(edit.allMatches) + ", " + Flag(edit.preserveWhiteSpace) + ", " +
         Flag(edit.backup) + ")\n";
}

// Case i uses the file caseN.xml, with N = i. Per the expected bytes, a declaration is added only
// when the file is created or is replaced for not being XML. $EXTRA$ becomes 2 in text and in
// attribute values alike. For delete without all matches, only the last item matching id 1 and
// text a goes, so the item with text b stays.
const XmlEditCase kEditCases[] = {
    {"set on a missing file creates it with a declaration and the nested elements",
     std::nullopt,
     {{.path = "config\\app\\option", .text = "on", .attributes = {{"name", "fast"}}}},
     R"(<?xml version="1.0" encoding="UTF-8"?><config><app><option name="fast">on</option></app></config>)"},
    {"a new file is written in the encoding its declaration names",
     std::nullopt,
     {{.path = "doc\\name", .text = "caf\xC3\xA9", .encoding = "ISO-8859-1"}},
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><doc><name>caf\xE9</name></doc>"},
    {"set overwrites text and attributes and adds missing ones, expanded",
     R"(<config><app name="x" keep="1">old</app></config>)",
     {{.path = "config\\app", .text = "new $EXTRA$", .attributes = {{"name", "y"}, {"extra", "$EXTRA$"}}}},
     R"(<config><app name="y" keep="1" extra="2">new 2</app></config>)"},
    {"set without all matches changes the last element of the name",
     R"(<config><item>a</item><item>b</item></config>)",
     {{.path = "config\\item", .text = "z"}},
     R"(<config><item>a</item><item>z</item></config>)"},
    {"set with all matches changes every element of the name",
     R"(<config><item>a</item><item>b</item></config>)",
     {{.path = "config\\item", .text = "z", .allMatches = true}},
     R"(<config><item>z</item><item>z</item></config>)"},
    {"set replaces a document element of another name",
     R"(<other><x/></other>)",
     {{.path = "config\\item", .text = "v"}},
     R"(<config><item>v</item></config>)"},
    {"modify changes only what exists",
     R"(<config><app name="x">old</app></config>)",
     {{.path = "config\\app", .text = "new", .attributes = {{"name", "y"}, {"other", "z"}}, .mode = 1}},
     R"(<config><app name="y">new</app></config>)"},
    {"modify of a missing element leaves the file as it was",
     "<config>\r\n  <app   name='x'/>\r\n</config>\r\n",
     {{.path = "config\\missing", .text = "new", .mode = 1}},
     "<config>\r\n  <app   name='x'/>\r\n</config>\r\n",
     {},
     true},
    {"add appends an element beside an existing one",
     R"(<config><item id="1">a</item></config>)",
     {{.path = "config\\item", .text = "a", .attributes = {{"id", "2"}}, .mode = 2}},
     R"(<config><item id="1">a</item><item id="2">a</item></config>)"},
    {"add with all matches of an element that differs adds it",
     R"(<config><item id="1">a</item></config>)",
     {{.path = "config\\item", .text = "a", .attributes = {{"id", "2"}}, .mode = 2, .allMatches = true}},
     R"(<config><item id="1">a</item><item id="2">a</item></config>)"},
    {"add with all matches of an element that is there leaves the file untouched",
     "<config>\r\n    <item  id='1'>a</item>\r\n</config>",
     {{.path = "config\\item", .text = "a", .attributes = {{"id", "1"}}, .mode = 2, .allMatches = true}},
     "<config>\r\n    <item  id='1'>a</item>\r\n</config>",
     {},
     true},
    {"delete with all matches removes every matching element only",
     R"(<config><item id="1">a</item><item id="2">a</item><item id="1">a</item><item id="1">b</item></config>)",
     {{.path = "config\\item", .text = "a", .attributes = {{"id", "1"}}, .mode = 3, .allMatches = true}},
     R"(<config><item id="2">a</item><item id="1">b</item></config>)"},
    {"delete without all matches removes the last matching element",
     R"(<config><item id="1">a</item><item id="2">a</item><item id="1">a</item><item id="1">b</item></config>)",
     {{.path = "config\\item", .text = "a", .attributes = {{"id", "1"}}, .mode = 3}},
     R"(<config><item id="1">a</item><item id="2">a</item><item id="1">b</item></config>)"},
    {"delete attributes removes the listed ones",
     R"(<config><item id="1" x="2" y="3"/></config>)",
     {{.path = "config\\item", .attributes = {{"x", ""}}, .mode = 4}},
     R"(<config><item id="1" y="3"/></config>)"},
    {"delete attributes without a list removes them all",
     R"(<config><item id="1" x="2" y="3"/></config>)",
     {{.path = "config\\item", .mode = 4}},
     R"(<config><item/></config>)"},
    {"kept white space leaves the layout around the change",
     "<config>\n  <v>1</v>\n</config>",
     {{.path = "config\\v", .text = "2", .preserveWhiteSpace = true}},
     "<config>\n  <v>2</v>\n</config>"},
    {"the flat format puts every element on a line of its own",
     "<config>\n<app>\n      <option>on</option></app></config>",
     {{.path = "config\\app\\option", .text = "off", .format = 1}},
     "<config>\n<app>\n<option>off</option>\n</app>\n</config>\n"},
    {"the indented format rebuilds the layout",
     "<config>\n<app>\n      <option>on</option></app></config>",
     {{.path = "config\\app\\option", .text = "off", .format = 2}},
     "<config>\n  <app>\n    <option>off</option>\n  </app>\n</config>\n"},
    {"a file that is not XML is replaced and kept as a backup",
     "<config><item>",
     {{.path = "config\\item", .text = "v"}},
     R"(<?xml version="1.0" encoding="UTF-8"?><config><item>v</item></config>)",
     {"<config><item>"}},
    {"every edit that asks for a backup makes the next one",
     R"(<config><v>1</v></config>)",
     {{.path = "config\\v", .text = "2", .backup = true}, {.path = "config\\v", .text = "3", .backup = true}},
     R"(<config><v>3</v></config>)",
     {R"(<config><v>1</v></config>)", R"(<config><v>2</v></config>)"}},
};

// All cases share one run. Every starting file is written first, one script holds the edits of
// every case in order, and only afterwards are the files, their backups and the folder listing
// checked.
TEST(XmlCommandsE2E, EditXmlFileModesLeaveTheExpectedBytes) {
  SetupFolder setup;
  // A subfolder of its own keeps the setup's other files out of the final folder listing.
  const std::wstring folder = setup.PathOf(L"xml");
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  // EXTRA is defined before any edit, for the case that expands $EXTRA$.
  std::string script = "Set Variable(EXTRA, 2)\n";
  std::vector<std::optional<FileIdentity>> identities;
  std::vector<std::string> expectedNames;
  for (size_t i = 0; i < std::size(kEditCases); ++i) {
    const XmlEditCase& c = kEditCases[i];
    const std::wstring file = folder + L"\\case" + std::to_wstring(i) + L".xml";
    // Without starting text no file is written, so the first edit meets a missing file.
    if (c.before) {
      ASSERT_TRUE(WriteTestFile(file, *c.before));
    }
    // Taken for every case so that indexes match kEditCases; only sameFile cases use it, and they
    // require a value.
    identities.push_back(IdentityOf(file));
    // Every edit of a case targets the same file, in order; ToUtf8 turns the wide path into script
    // text.
    for (const XmlEditLine& edit : c.edits) script += EditLine(ToUtf8(file), edit);
    expectedNames.push_back("case" + std::to_string(i) + ".xml");
    // One name per expected backup, numbered from 0, and the space after "backup." is part of the
    // name.
    for (size_t n = 0; n < c.backups.size(); ++n) {
      expectedNames.push_back("case" + std::to_string(i) + ".xml.backup. " + std::to_string(n));
    }
  }
  // @end is recorded only if the run got past every edit.
  script += "Record(@end, rec.dll)\n";

  const SetupRun run = BuildAndRunSilently(setup, {.script = script});
  // Exit code 0 and the single @end record show that no edit stopped the run.
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.records, Records{"@end"});
  for (size_t i = 0; i < std::size(kEditCases); ++i) {
    const XmlEditCase& c = kEditCases[i];
    // SCOPED_TRACE puts the case's name into any failure message that follows.
    SCOPED_TRACE(c.name);
    const std::wstring file = folder + L"\\case" + std::to_wstring(i) + L".xml";
    EXPECT_EQ(FileBytesOf(file), c.after);
    for (size_t n = 0; n < c.backups.size(); ++n) {
      EXPECT_EQ(FileBytesOf(file + L".backup. " + std::to_wstring(n)), c.backups[n]) << "backup " << n;
    }
    // Matching bytes are not enough here: an unchanged identity shows the file was left untouched,
    // not rewritten with equal content.
    if (c.sameFile) {
      ASSERT_TRUE(identities[i].has_value());
      EXPECT_EQ(IdentityOf(file), identities[i]) << "the file was rewritten";
    }
  }
  // Nothing else: no temporary file left behind, no backup nobody asked for.
  std::sort(expectedNames.begin(), expectedNames.end());
  // NamesIn must list names in sorted order for this to pass; any extra name is a leftover
  // temporary file or a backup nobody asked for.
  EXPECT_EQ(NamesIn(folder), expectedNames);
}

// Three items sit directly under catalog, the second with a line break in its text, and one more
// sits inside group; only the first item has a size attribute.
constexpr char kCatalog[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<catalog version=\"2\">\n"
    "  <item id=\"a\" size=\"1\">first</item>\n"
    "  <item id=\"b\">second\nline</item>\n"
    "  <item id=\"c\">third</item>\n"
    "  <group><item id=\"d\">nested</item></group>\n"
    "</catalog>\n";

struct SettingsCase {
  const char* file;  // catalog.xml, broken.xml or missing.xml
  const char* path;
  // Empty means the element text is read instead of an attribute.
  const char* attribute;
  const char* expected;
};

// The values of every match are joined by $NEWLINE$ in reverse document order, third first, and
// b's inner line break shows as another $NEWLINE$. Only a has size, and the nested item is reached
// only through group. Names are case-sensitive. A wrong document element, a broken file or a
// missing file all give empty.
const SettingsCase kSettingsCases[] = {
    {"catalog.xml", "catalog\\item", "", "third$NEWLINE$second$NEWLINE$line$NEWLINE$first"},
    {"catalog.xml", "catalog\\item", "id", "c$NEWLINE$b$NEWLINE$a"},
    {"catalog.xml", "catalog\\item", "size", "1"},
    {"catalog.xml", "catalog", "version", "2"},
    {"catalog.xml", "catalog\\group\\item", "id", "d"},
    {"catalog.xml", "catalog\\Item", "", ""},
    {"catalog.xml", "other\\item", "", ""},
    {"broken.xml", "catalog\\item", "id", ""},
    {"missing.xml", "catalog\\item", "id", ""},
};

struct XPathCase {
  const char* file;
  const char* query;
  // Per the cases: 0 gives a node's markup, 1 gives node names, 2 gives attribute values and 3
  // gives element text.
  int kind;
  const char* expected;
};

// Unlike the settings reader, results come in document order. item[1] is the first item, since
// XPath counts from 1. A query with no match, a broken file or a missing file gives empty.
const XPathCase kXPathCases[] = {
    {"catalog.xml", "/catalog/item/@id", 2, "a$NEWLINE$b$NEWLINE$c"},
    {"catalog.xml", "/catalog/*", 1, "item$NEWLINE$item$NEWLINE$item$NEWLINE$group"},
    {"catalog.xml", "//item[@id='d']", 0, R"(<item id="d">nested</item>)"},
    {"catalog.xml", "/catalog/item[1]", 3, "first"},
    {"catalog.xml", "/catalog/group + item + @id", 2, "d"},
    {"catalog.xml", "/catalog/nothing", 3, ""},
    {"broken.xml", "/catalog/item/@id", 2, ""},
    {"missing.xml", "/catalog/item/@id", 2, ""},
};

// Every result variable starts out "stale", so an empty result shows that
// the command stored it.
TEST(XmlCommandsE2E, SettingsAndXPathQueriesReadTheFile) {
  SetupFolder setup;
  ASSERT_TRUE(WriteTestFile(setup.PathOf(L"catalog.xml"), kCatalog));
  // The item is never closed, so the file is not well-formed; it must still hold these bytes after
  // the run.
  const std::string broken = "<catalog><item id=\"a\">first</catalog>";
  ASSERT_TRUE(WriteTestFile(setup.PathOf(L"broken.xml"), broken));

  // Every command names its file as $DIR$\name; missing.xml is never written.
  std::string script = "Set Variable(DIR, " + Quoted(setup.Folder()) + ")\n";
  Records expected;
  for (size_t i = 0; i < std::size(kSettingsCases); ++i) {
    const SettingsCase& c = kSettingsCases[i];
    const std::string name = "SETTINGS" + std::to_string(i);
    script += "Set Variable(" + name + ", stale)\n";
    script += "Get XML File Settings(" + name + ", " + Quoted(std::string("$DIR$\\") + c.file) + ", " +
              Quoted(c.path) + ", " + Quoted(c.attribute) + ")\n";
    script += "Record(" + name + ", rec.dll)\n";
    // Records arrive as NAME=value in script order, so the expected list grows along with the
    // script.
    expected.push_back(name + "=" + c.expected);
  }
  for (size_t i = 0; i < std::size(kXPathCases); ++i) {
    const XPathCase& c = kXPathCases[i];
    const std::string name = "XPATH" + std::to_string(i);
    script += "Set Variable(" + name + ", stale)\n";
    // This command takes the file first and the variable third, unlike Get XML File Settings,
    // which takes the variable first.
    script += "Evaluate XPath Query(" + Quoted(std::string("$DIR$\\") + c.file) + ", " + Quoted(c.query) + ", " +
              name + ", " + std::to_string(c.kind) + ")\n";
    script += "Record(" + name + ", rec.dll)\n";
    expected.push_back(name + "=" + c.expected);
  }

  const SetupRun run = BuildAndRunSilently(setup, {.script = script});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.records, expected);
  EXPECT_EQ(FileBytesOf(setup.PathOf(L"broken.xml")), broken) << "reading never changes a file";
}

// A file that another program holds open cannot be read: the readers give
// their empty result, and an edit ends the run with its error rather than
// replace content it could not read.
TEST(XmlCommandsE2E, FileHeldOpenIsNeverReplaced) {
  SetupFolder setup;
  const std::wstring file = setup.PathOf(L"held.xml");
  ASSERT_TRUE(WriteTestFile(file, kCatalog));
  // The handle must stay open for the whole run; it is released only after the run.
  test_support::UniqueHandle held = HoldUnreadable(file);
  // On failure, the message shows the Windows error code.
  ASSERT_TRUE(held.Valid()) << GetLastError();

  // Both readers run before the edit, which asks to set catalog's version to 3.
  const SetupRun run = BuildAndRunSilently(
      setup, {.script = "Set Variable(FILE, " + Quoted(file) +
                        ")\n"
                        "Set Variable(SETTINGS, stale)\n"
                        "Set Variable(XPATH, stale)\n"
                        "Get XML File Settings(SETTINGS, $FILE$, catalog, version)\n"
                        "Evaluate XPath Query($FILE$, /catalog/@version, XPATH, 2)\n"
                        "Record(SETTINGS XPATH, rec.dll)\n" +
                        EditLine("$FILE$", {.path = "catalog", .attributes = {{"version", "3"}}}) +
                        "Record(@after-edit, rec.dll)\n"});
  // The run stops at the edit with this code rather than 0, so @after-edit is never recorded.
  EXPECT_EQ(run.exitCode, 11u);
  // There is one record per name, and both are empty rather than stale: the readers ran and stored
  // their empty result.
  EXPECT_EQ(run.records, (Records{"SETTINGS=", "XPATH="}));
  // Released first, so that the file can be read back.
  held.Reset();
  EXPECT_EQ(FileBytesOf(file), kCatalog);
  // Besides out and src, only the held file remains, with no backup or temporary file beside it.
  EXPECT_EQ(NamesIn(setup.Folder()), (std::vector<std::string>{"held.xml", "out", "src"}));
}

}  // namespace
}  // namespace quorvex::e2e

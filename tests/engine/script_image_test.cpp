/*
 * Tests the text form of a compiled script in both directions: SampleScript builds a
 * CompiledScript that touches every header field and three lines with awkward values,
 * WriteCompiledScript turns it into UTF-8 text, ReadScriptImage parses that text into a
 * ScriptImage, and ExpectImageHolds checks every field and parameter against the source. The other
 * tests edit the written text by hand to probe line endings, the "$DOLLAR$" marker, parameter and
 * command-header lookups, and damaged or cut-short input. Bad input must raise EScriptReadError
 * with a reason naming the section, and the writer must throw EEngineError for any value the
 * format cannot carry.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/engine_error.h"
#include "engine/script/script_image.h"
#include "engine/script/script_reader.h"
#include "engine/script/script_writer.h"

namespace quorvex {
namespace {

CompiledScript SampleScript() {
  CompiledScript script;
  auto line = [](Text command, Text key, std::vector<Text> parameters) {
    CompiledScriptLine result;
    result.command = std::move(command);
    result.lineKey = std::move(key);
    result.parameters = std::move(parameters);
    result.sourceFile = u"C:\\Projects\\Demo\\setup.qvs";
    return result;
  };
  script.lines.push_back(line(u"Set Variable", u"{00000000-0000-0000-0000-000000000001}",
                              {u"TARGETDIR", u"$PROGRAMFILES$\\Demo", u"", u"$", u"\u00DCber \u65E5\u672C", u"\ttab"}));
  script.lines.push_back(line(u"Comment", u"{00000000-0000-0000-0000-000000000002}", {}));
  script.lines.push_back(line(u"Install Files", u"{00000000-0000-0000-0000-000000000003}", {u"*.dll", u"$TARGETDIR$"}));
  script.lines[1].commentedOut = true;
  script.lines[1].sourceLine = 7;
  script.lines[2].sourceFolder = u"files\\bin\\";
  script.lines[2].sourceLine = 12;
  script.lines[2].returnVariable = u"RESULT";
  script.lines[2].includeDepth = 2;
  script.lines[2].sourceFile = u"C:\\Projects\\Demo\\lib*star.qvs";
  script.productCode = u"{11111111-2222-3333-4444-555555555555}";
  script.title = u"Demo \u00C9dition";
  script.pluginCommands = {u"Do Magic"};
  script.publisherBlock = {u"Tellamor", u"support@example.invalid", u"https://help", u"https://update", u"", u"1.2.3"};
  script.webMediaPasswords = {u"offline", u"scrambled"};
  script.setupKind = 2;
  script.componentPairs = {u"MAIN", u"1024"};
  script.revisionCode = u"{99999999-8888-7777-6666-555555555555}";
  script.mediaList = {u"media entry"};
  script.showLanguageForm = true;
  script.defaultLanguage = u"English";
  script.commandHeaderPairs = {u"1A2B", u"2", u"0", u"0"};
  script.buildSettingPairs = {u"SINGLEINSTANCE", u"TRUE", u"LOCMODE", u"NEWONLY"};
  script.codePage = 1252;
  // Exceeds the 32-bit range, so the reader must parse this field as a 64-bit value.
  script.nativeProgressTotal = 5000000000LL;
  script.payloadFileTable = {u"1A2B", u"NEWHEADER", u"a.dll", u"100"};
  return script;
}

void ExpectImageHolds(const ScriptImage& image, const CompiledScript& script) {
  ASSERT_EQ(image.LineCount(), script.lines.size());
  for (size_t i = 0; i < script.lines.size(); ++i) {
    const CompiledScriptLine& line = script.lines[i];
    EXPECT_EQ(image.Commands[i], line.command);
    EXPECT_EQ(image.LineKeys[i], line.lineKey);
    EXPECT_EQ(image.IsCommentedOut(i), line.commentedOut);
    EXPECT_EQ(image.SourceFolders[i], line.sourceFolder);
    EXPECT_EQ(SourcePositionOf(image, i).file, line.sourceFile);
    EXPECT_EQ(SourcePositionOf(image, i).line, line.sourceLine);
    EXPECT_EQ(IncludeInfoOf(image, i).returnVariable, line.returnVariable);
    EXPECT_EQ(IncludeInfoOf(image, i).depth, line.includeDepth);
    // Parameters are reached by line key. Index 0 answers with the key itself when the line has
    // parameters and with empty text when it has none, and real parameters start at index 1.
    EXPECT_EQ(GetParameter(image, line.lineKey, 0), line.parameters.empty() ? Text() : line.lineKey);
    for (size_t n = 0; n < line.parameters.size(); ++n) {
      EXPECT_EQ(GetParameter(image, line.lineKey, static_cast<int>(n + 1)), line.parameters[n]) << i << " " << n;
    }
  }
  EXPECT_EQ(image.ProductCode, script.productCode);
  EXPECT_EQ(image.Title, script.title);
  EXPECT_EQ(image.PluginCommands.Items(), script.pluginCommands);
  // The six publisherBlock entries map, in order, onto these six fields.
  const Text publisher[] = {image.Publisher, image.Contact, image.HelpLink, image.UpdateLink, image.Comments,
                            image.Version};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(publisher[i], script.publisherBlock[i]);
  EXPECT_EQ(image.WebMediaPasswords, script.webMediaPasswords);
  EXPECT_EQ(image.SetupKind, script.setupKind);
  EXPECT_EQ(image.ComponentPairs, script.componentPairs);
  EXPECT_EQ(image.RevisionCode, script.revisionCode);
  EXPECT_EQ(image.MediaList, script.mediaList);
  EXPECT_EQ(image.ShowLanguageForm, script.showLanguageForm);
  EXPECT_EQ(image.DefaultLanguage, script.defaultLanguage);
  EXPECT_EQ(image.Settings.Pairs(), script.buildSettingPairs);
  EXPECT_EQ(image.CodePage, script.codePage);
  EXPECT_EQ(image.NativeProgressTotal, script.nativeProgressTotal);
  EXPECT_EQ(image.PayloadFileTable, script.payloadFileTable);
}

TEST(ScriptImage, WriterAndReaderRoundTrip) {
  const CompiledScript script = SampleScript();
  for (bool byteOrderMark : {true, false}) {
    const std::string text = WriteCompiledScript(script, byteOrderMark);
    // rfind from position 0 is a prefix test: the byte-order-mark bytes lead the text exactly when
    // they were asked for, and the reader must accept either form.
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0) == 0, byteOrderMark);
    ExpectImageHolds(ReadScriptImage(text), script);
  }
  // Bytes after the fourteenth "$" line (a signature block, say) are never read.
  ExpectImageHolds(ReadScriptImage(WriteCompiledScript(script) + "\x30\x82\x05\x00 trailing\r\n$\r\n"), script);
}

// Dropping every '\r' leaves LF-only line ends, which must still yield every value, the empty
// parameter included.
TEST(ScriptImage, ReadsLinesEndedByLineFeedAlone) {
  std::string text = WriteCompiledScript(SampleScript(), false);
  std::string unix;
  for (char c : text) {
    if (c != '\r') unix.push_back(c);
  }
  ExpectImageHolds(ReadScriptImage(unix), SampleScript());
}

// The reader turns a marker into "$" only when the marker is a whole parameter. The writer must
// refuse values that would read back that way, and it writes a lone "$" parameter as a marker
// itself.
TEST(ScriptImage, DollarMarkersDecodeOnlyAsWholeParameters) {
  CompiledScript script = SampleScript();
  script.lines[0].parameters = {u"$dollar$", u"$Wild_Dollar$", u"x$DOLLAR$", u"$"};
  script.title = u"$DOLLAR$";
  script.mediaList = {u"$DOLLAR$"};
  // The writer refuses parameters that would read back as "$"; write the
  // markers by hand, as an older builder would have.
  std::string text = WriteCompiledScript(SampleScript());
  const std::string original = "$PROGRAMFILES$\\Demo\r\n";
  text.replace(text.find(original), original.size(), "$dollar$\r\n");
  // Replacing the whole match keeps parameter 3 empty and puts "$Wild_Dollar$" into parameter 4,
  // so both "$dollar$" and "$Wild_Dollar$" are checked below.
  const std::string empty = "\r\n$DOLLAR$\r\n";  // the "" and "$" parameters
  text.replace(text.find(empty), empty.size(), "\r\n$Wild_Dollar$\r\n");
  // Seven bytes is "Demo " plus the two-byte É. The title becomes "$DOLLAR$dition", a marker that
  // is only the front of a value and so stays as written.
  text.replace(text.find("Demo \xC3\x89"), 7, "$DOLLAR$");
  const ScriptImage image = ReadScriptImage(text);
  const Text key = script.lines[0].lineKey;
  EXPECT_EQ(GetParameter(image, key, 2), u"$");
  EXPECT_EQ(GetParameter(image, key, 4), u"$");
  EXPECT_EQ(image.Title, u"$DOLLAR$dition");

  // The in-memory script still holds the marker spellings as whole values, so writing it must
  // throw.
  EXPECT_THROW(WriteCompiledScript(script), EEngineError);
  // "x$DOLLAR$" is not a whole marker and may be written, while the lone "$" goes out as a marker
  // and reads back as parameter 2.
  script.lines[0].parameters = {u"x$DOLLAR$", u"$"};
  script.title = u"t";
  script.mediaList.clear();
  EXPECT_EQ(GetParameter(ReadScriptImage(WriteCompiledScript(script)), key, 2), u"$");
}

// CR or LF inside a value would split it across lines. A bare "$" title, media entry or command
// would look like the "$" lines between sections. Each case must therefore throw.
TEST(ScriptImage, WriterRefusesWhatTheFormatCannotCarry) {
  const std::vector<std::function<void(CompiledScript&)>> faults = {
      [](CompiledScript& s) { s.lines[0].parameters[0] = u"two\r\nlines"; },
      [](CompiledScript& s) { s.lines[0].parameters[0] = u"line\nfeed"; },
      [](CompiledScript& s) { s.title = u"$"; },
      [](CompiledScript& s) { s.mediaList = {u"$"}; },
      [](CompiledScript& s) { s.lines[0].command = u"$"; },
  };
  for (const auto& fault : faults) {
    CompiledScript script = SampleScript();
    fault(script);
    EXPECT_THROW(WriteCompiledScript(script), EEngineError);
  }
}

TEST(ScriptImage, ParameterLookups) {
  const CompiledScript script = SampleScript();
  ScriptImage image = ReadScriptImage(WriteCompiledScript(script));
  const Text first = script.lines[0].lineKey;
  // A line without parameters has no block.
  EXPECT_EQ(GetParameter(image, script.lines[1].lineKey, 1), u"");
  // An unknown key gives empty text instead of throwing, unlike an index past a known line's list.
  EXPECT_EQ(GetParameter(image, u"{unknown}", 3), u"");
  EXPECT_EQ(GetParameter(image, LowerText(first), 1), u"TARGETDIR");
  // Past the end of the list is an internal fault, reported as a runtime error.
  EXPECT_THROW(GetParameter(image, script.lines[2].lineKey, 3), EEngineError);
  // Later lists answer only for keys the earlier ones lack.
  image.ParameterLists.push_back(HashedTextList({u"{extra}", u"late", first, u"shadowed"}));
  EXPECT_EQ(GetParameter(image, u"{EXTRA}", 1), u"late");
  // The first list already answers for this key, so the appended "shadowed" entry is never
  // reached.
  EXPECT_EQ(GetParameter(image, first, 1), u"TARGETDIR");
}

TEST(ScriptImage, CommandHeaders) {
  const ScriptImage image = ReadScriptImage(WriteCompiledScript(SampleScript()));
  // Line indexes are matched against line indexes only, never against a
  // header that happens to read like one.
  EXPECT_EQ(GetCommandHeader(image, 0), u"0");
  // "Install Files" keeps its header: it names the line's group of files.
  EXPECT_EQ(GetCommandHeader(image, 2), u"1A2B");
  EXPECT_EQ(GetCommandHeader(image, 1, MissingHeader::Allowed), u"");
  try {
    GetCommandHeader(image, 1);
    ADD_FAILURE();
  } catch (const EEngineError& error) {
    EXPECT_STREQ(error.what(), "Unable to obtain command headers. Please rebuild your project.");
  }
}

// Every prefix that ends right after a line break, short of the whole text, must fail with the
// damaged-script message.
TEST(ScriptImage, TruncatedScriptsAreRejectedAtEveryCut) {
  const std::string text = WriteCompiledScript(SampleScript(), false);
  size_t lines = 0;
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    const std::string cut = text.substr(0, at + 1);
    // The last '\n' gives the complete, valid script, so the loop stops there before counting it.
    if (at + 1 == text.size()) break;
    ++lines;
    try {
      ReadScriptImage(cut);
      ADD_FAILURE() << "a script cut after " << lines << " lines was accepted";
    } catch (const EScriptReadError& error) {
      EXPECT_NE(std::string(error.what()).find("The setup script is damaged"), std::string::npos);
    }
  }
  EXPECT_GT(lines, 40u);
  EXPECT_THROW(ReadScriptImage(""), EScriptReadError);
}

TEST(ScriptImage, DamagedSectionsAreRejectedWithTheirReason) {
  const std::string good = WriteCompiledScript(SampleScript(), false);
  // The third case has twenty digits, past the 64-bit range, so overflow is reported as not a
  // valid number. The fourth and fifth cases add or drop one line in sections that keep one line
  // per script line. The last case removes the default language and command-header lines, so
  // section 9 runs short.
  struct Case {
    std::string find;
    std::string replace;
    std::string reason;
  } cases[] = {
      {"$\r\n2\r\nMAIN", "$\r\ntwo\r\nMAIN", "'two' in section 7 is not a valid number"},
      {"1252\r\n", "12x52\r\n", "'12x52' in section 11 is not a valid number"},
      {"5000000000\r\n", "99999999999999999999\r\n", "in section 12 is not a valid number"},
      {"\r\nC\r\n", "\r\nC\r\n\r\n", "section 3 has 4 lines for 3 script lines"},
      {"0*0\r\n0*0\r\n", "0*0\r\n", "section 13 has 2 lines for 3 script lines"},
      {"English\r\n1A2B\r\n2\r\n0\r\n0\r\n", "", "section 9 ends before all of its fixed lines"},
  };
  for (const Case& c : cases) {
    std::string text = good;
    const size_t at = text.find(c.find);
    ASSERT_NE(at, std::string::npos) << c.find;
    text.replace(at, c.find.size(), c.replace);
    try {
      ReadScriptImage(text);
      ADD_FAILURE() << c.reason;
    } catch (const EScriptReadError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace quorvex

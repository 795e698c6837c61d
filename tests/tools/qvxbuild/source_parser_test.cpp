// The script source format: what each construct compiles to, and every
// kind of fault reported with its file and line.
#include <gtest/gtest.h>

#include "qvxbuild/core/setup_compiler.h"
#include "tests/tools/qvxbuild/builder_test_support.h"

namespace quorvex::builder {
namespace {

using testing::CountingRandomSource;
using testing::MemorySourceFiles;

const std::string kHead =
    "[setup]\n"
    "product code = {11111111-2222-3333-4444-555555555555}\n"
    "title = Demo\n"
    "[script]\n";
constexpr int kHeadLines = 4;

// Compiles main as proj/setup.qvs. Each pair in more adds another file, such as an include under
// proj/.
BuildResult Compile(const std::string& main, const std::vector<std::pair<std::string, std::string>>& more = {}) {
  MemorySourceFiles files;
  files.Add("proj/setup.qvs", main);
  for (const auto& [path, bytes] : more) files.Add(path, bytes);
  CountingRandomSource random;
  return CompileSetupSource(u"proj/setup.qvs", files, random);
}

std::string ErrorsOf(const BuildResult& result) {
  std::string text;
  // Errors are formatted one per text line, so the whole list can be compared or searched as one
  // string.
  for (const SourceError& error : result.errors) text += TextToUtf8(FormatSourceError(error)) + "\n";
  return text;
}

// What one compiled line must show. commentedOut defaults to false, so most cases leave it out.
struct ExpectedLine {
  Text command;
  std::vector<Text> parameters;
  bool commentedOut = false;
};

struct LineCase {
  const char* name;
  std::string script;
  std::vector<ExpectedLine> lines;
};

TEST(SourceFormat, ScriptLinesCompileToCommandsAndParameters) {
  // Each case compiles kHead plus its script, and its name states the rule. The last case has five
  // source lines but four results: the # line yields nothing, while a leading // keeps the line,
  // labels included, and marks it commented out.
  const std::vector<LineCase> cases = {
      {"bare values are trimmed, an empty one stays",
       "Set Variable( TARGETDIR , , C:\\Program Files\\Demo )\n",
       {{u"Set Variable", {u"TARGETDIR", u"", u"C:\\Program Files\\Demo"}}}},
      {"no parameter list, an empty one, and one empty parameter",
       "Comment\nComment()\nComment( )\nComment(\"\")\n",
       {{u"Comment", {}}, {u"Comment", {}}, {u"Comment", {}}, {u"Comment", {u""}}}},
      {"trailing empty parameters are kept", "Cmd(a, ,)\n", {{u"Cmd", {u"a", u"", u""}}}},
      {"quoted values keep blanks, commas, parentheses and doubled quotes",
       "Set Variable(A, \"  padded  \", \"a, b)\", \"say \"\"hi\"\"\", \"$\")\n",
       {{u"Set Variable", {u"A", u"  padded  ", u"a, b)", u"say \"hi\"", u"$"}}}},
      {"a line break inside quotes becomes the newline marker, a tab stays",
       "Set Variable(A, \"one\n  two\", \"x\ty\")\n",
       {{u"Set Variable", {u"A", u"one$NEWLINE$  two", u"x\ty"}}}},
      {"a parameter list may span lines",
       "Write Registry(10,\n    \"4|\",\n    Software\\Demo\n  )\n",
       {{u"Write Registry", {u"10", u"4|", u"Software\\Demo"}}}},
      {"hash and quotes inside a bare value are plain text",
       "If(#VER#, 1, a\"b)\n", {{u"If", {u"#VER#", u"1", u"a\"b"}}}},
      {"non-ASCII text", "Set Variable(\xC3\x9C" "ber, \xE6\x97\xA5\xE6\x9C\xAC)\n",
       {{u"Set Variable", {u"\u00DCber", u"\u65E5\u672C"}}}},
      {"commented-out lines and labels",
       "// Set Variable(A, B)\n:Start\n//:Old\n  # a remark, not a line\nGoTo Label(Start)\n",
       {{u"Set Variable", {u"A", u"B"}, true},
        {u"Label", {u"Start"}},
        {u"Label", {u"Old"}, true},
        {u"GoTo Label", {u"Start"}}}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BuildResult result = Compile(kHead + c.script);
    ASSERT_TRUE(result.setup) << ErrorsOf(result);
    const std::vector<CompiledScriptLine>& lines = result.setup->script.lines;
    // The counts are checked first so that the indexing below stays in range.
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].command, c.lines[i].command) << i;
      EXPECT_EQ(lines[i].parameters, c.lines[i].parameters) << i;
      EXPECT_EQ(lines[i].commentedOut, c.lines[i].commentedOut) << i;
    }
  }
}

TEST(SourceFormat, LineEndingsAndByteOrderMarkDoNotChangeTheResult) {
  // The quoted value spans two lines, so the label's line number also tests line counting across a
  // line break inside quotes.
  const std::string script = "Set Variable(A, \"x\ny\")\n:L\n";
  const BuildResult plain = Compile(kHead + script);
  // Puts a byte order mark in front, then the same text, which gets CR LF line ends next.
  std::string crlf = "\xEF\xBB\xBF" + kHead + script;
  // Inserts \r before each \n. After an insert at at, that \n sits at at+1, so the next search
  // starts at at+2 and never finds an already paired \n again.
  for (size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2)) crlf.insert(at, "\r");
  const BuildResult windows = Compile(crlf);
  ASSERT_TRUE(plain.setup && windows.setup) << ErrorsOf(plain) << ErrorsOf(windows);
  ASSERT_EQ(plain.setup->script.lines.size(), 2u);
  ASSERT_EQ(windows.setup->script.lines.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    // Parameters, the quoted line break included, and line numbers must match, so \r is dropped at
    // line ends and inside quotes alike.
    EXPECT_EQ(windows.setup->script.lines[i].parameters, plain.setup->script.lines[i].parameters);
    EXPECT_EQ(windows.setup->script.lines[i].sourceLine, plain.setup->script.lines[i].sourceLine);
  }
  EXPECT_EQ(plain.setup->script.lines[0].parameters[1], u"x$NEWLINE$y");
  // Zero-based: kHead takes 0 to 3, the Set Variable takes 4 and 5, and the label is on 6.
  EXPECT_EQ(plain.setup->script.lines[1].sourceLine, kHeadLines + 2);  // zero-based, after a two-line value
}

TEST(SourceFormat, SectionsFillTheScriptSections) {
  MemorySourceFiles files;
  // The shared sample project, also compiled by the round-trip tests.
  for (const testing::SampleFile& file : testing::SampleProject()) files.Add(file.path, file.bytes);
  CountingRandomSource random;
  const BuildResult result = CompileSetupSource(u"proj/setup.qvs", files, random);
  ASSERT_TRUE(result.setup) << ErrorsOf(result);
  const CompiledScript& script = result.setup->script;
  EXPECT_EQ(script.productCode, u"{11111111-2222-3333-4444-555555555555}");
  // The title keeps its inner double space and its non-ASCII letter.
  EXPECT_EQ(script.title, u"Demo  \u00C9dition");
  EXPECT_EQ(script.setupKind, 1);
  EXPECT_TRUE(script.showLanguageForm);
  EXPECT_EQ(script.defaultLanguage, u"Deutsch");
  EXPECT_EQ(script.pluginCommands, std::vector<Text>{u"Do Magic"});
  // Six entries: 1 to 3 are empty, and entry 4 keeps its padding.
  const std::array<Text, 6> publisher = {u"Tellamor", u"", u"", u"", u"  spaced  ", u"1.2.3"};
  EXPECT_EQ(script.publisherBlock, publisher);
  // Settings are a flat list of name, value pairs in source order. #NAME# stays unexpanded.
  EXPECT_EQ(script.buildSettingPairs, (std::vector<Text>{u"SINGLEINSTANCE", u"TRUE", u"GREETING", u"Hello #NAME#"}));
  // MAIN grows by its payload: app.exe 6, read me.txt 6, docs 4 + 8 + 2.
  EXPECT_EQ(script.componentPairs, (std::vector<Text>{u"MAIN", u"26", u"DOCS", u"100"}));
  ASSERT_EQ(script.webMediaPasswords.size(), 4u);
  EXPECT_EQ(script.webMediaPasswords[0], u"Extras");
  EXPECT_EQ(script.webMediaPasswords[2], u"offline");
  EXPECT_EQ(script.mediaList, (std::vector<Text>{u"Extras", u"tools\\helper.dll", u"System"}));
  EXPECT_EQ(result.setup->resourceFolder, u"proj/res");
  // 65001 is the UTF-8 code page.
  EXPECT_EQ(script.codePage, 65001);
}

TEST(SourceFormat, IncludesAreInlinedWithDepthReturnVariableAndSourcePosition) {
  MemorySourceFiles files;
  for (const testing::SampleFile& file : testing::SampleProject()) files.Add(file.path, file.bytes);
  CountingRandomSource random;
  const BuildResult result = CompileSetupSource(u"proj/setup.qvs", files, random);
  ASSERT_TRUE(result.setup) << ErrorsOf(result);
  struct Expected {
    Text command;
    int32_t depth;
    Text returnVariable;
    Text sourceFile;
    int64_t sourceLine;
  };
  // Source lines are zero-based, and files are named relative to the project with backslashes. The
  // return variable appears only on depth-1 lines, not on the depth-2 one. Source lines that yield
  // no script line leave gaps, such as 36 and 38 to 43.
  const std::vector<Expected> expected = {
      {u"Set Variable", 0, u"", u"setup.qvs", 31},
      {u"Label", 0, u"", u"setup.qvs", 32},
      {u"Set Variable", 0, u"", u"setup.qvs", 33},
      {u"Include Script", 0, u"", u"setup.qvs", 34},
      {u"Set Variable", 1, u"RESULT", u"inc\\common.qvs", 0},
      {u"Include Script", 1, u"RESULT", u"inc\\common.qvs", 1},
      {u"Comment", 2, u"", u"inc\\nested.qvs", 1},
      {u"Return from Include Script", 1, u"RESULT", u"inc\\common.qvs", 2},
      {u"Set Variable", 0, u"", u"setup.qvs", 35},
      {u"Install Files", 0, u"", u"setup.qvs", 37},
      {u"Do Magic", 0, u"", u"setup.qvs", 44},
      {u"Install Files", 0, u"", u"setup.qvs", 48},
      {u"GoTo Label", 0, u"", u"setup.qvs", 53},
  };
  const std::vector<CompiledScriptLine>& lines = result.setup->script.lines;
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].command, expected[i].command);
    EXPECT_EQ(lines[i].includeDepth, expected[i].depth);
    EXPECT_EQ(lines[i].returnVariable, expected[i].returnVariable);
    EXPECT_EQ(lines[i].sourceFile, expected[i].sourceFile);
    EXPECT_EQ(lines[i].sourceLine, expected[i].sourceLine);
  }
  // Index 2 comes from a commented-out source line.
  EXPECT_TRUE(lines[2].commentedOut);
  // The last value shows a doubled quote read back as a single one.
  EXPECT_EQ(lines[8].parameters,
            (std::vector<Text>{u"TRICKY", u"tab\there", u"line one$NEWLINE$line two", u"$", u"", u"  both  ",
                               u"\u00DCber \u65E5\u672C", u"say \"hi\""}));
}

TEST(SourceFormat, PayloadBlocksGiveHeadersFileTableAndDataLayout) {
  MemorySourceFiles files;
  for (const testing::SampleFile& file : testing::SampleProject()) files.Add(file.path, file.bytes);
  CountingRandomSource random;
  const BuildResult result = CompileSetupSource(u"proj/setup.qvs", files, random);
  ASSERT_TRUE(result.setup) << ErrorsOf(result);
  const CompiledScript& script = result.setup->script;
  // Headers for the two file commands (lines 9 and 11), none for the plug-in line.
  EXPECT_EQ(script.commandHeaderPairs, (std::vector<Text>{u"0001", u"9", u"0002", u"11"}));
  // Each header is followed by NEWHEADER and then its files. Each path is paired with a second
  // text that is empty except for read me.txt. Paths sit under the header name, and under the web
  // block name for the second header.
  EXPECT_EQ(script.payloadFileTable,
            (std::vector<Text>{u"0001", u"NEWHEADER", u"0001\\app.exe", u"", u"0001\\read me.txt", u"second",
                               u"0001\\docs\\a.txt", u"", u"0001\\docs\\sub\\b.txt", u"", u"0001\\docs\\\u00FC.txt", u"",
                               u"0002", u"NEWHEADER",
                               u"Extras\\0002\\app.exe", u""}));
  // The sizes of the files under both headers add up to 32. The plug-in magic.dll is not in the
  // file table and is not counted.
  EXPECT_EQ(script.nativeProgressTotal, 6 + 6 + 4 + 8 + 2 + 6);
  EXPECT_EQ(script.lines[9].sourceFolder, u"");
  EXPECT_EQ(script.lines[10].sourceFolder, u"");
  // Only the Install Files line in the Extras web block gets a source folder: the block name with
  // a trailing backslash.
  EXPECT_EQ(script.lines[11].sourceFolder, u"Extras\\");

  struct Placed {
    Text source, data, webBlock;
  };
  // app.exe is placed twice, once per block, and its second placement names the Extras web block.
  const std::vector<Placed> placed = {
      {u"proj/payload/app.exe", u"0001\\app.exe", u""},
      {u"proj/payload/read me.txt", u"0001\\read me.txt", u""},
      {u"proj/payload/docs/a.txt", u"0001\\docs\\a.txt", u""},
      {u"proj/payload/docs/sub/b.txt", u"0001\\docs\\sub\\b.txt", u""},
      {u"proj/payload/docs/\u00FC.txt", u"0001\\docs\\\u00FC.txt", u""},
      {u"proj/payload/magic.dll", u"magic.dll", u""},  // where the engine loads the plug-in from
      {u"proj/payload/app.exe", u"Extras\\0002\\app.exe", u"Extras"},
  };
  ASSERT_EQ(result.setup->payload.size(), placed.size());
  for (size_t i = 0; i < placed.size(); ++i) {
    EXPECT_EQ(result.setup->payload[i].sourcePath, placed[i].source) << i;
    EXPECT_EQ(result.setup->payload[i].dataPath, placed[i].data) << i;
    EXPECT_EQ(result.setup->payload[i].webBlock, placed[i].webBlock) << i;
  }
  ASSERT_EQ(result.setup->webMediaBlocks.size(), 1u);
  // The single web media block carries its declared password.
  EXPECT_EQ(result.setup->webMediaBlocks[0].password, u"s3cret");
}

TEST(SourceFormat, EveryBuildGetsFreshKeysAndRevisionCode) {
  MemorySourceFiles files;
  for (const testing::SampleFile& file : testing::SampleProject()) files.Add(file.path, file.bytes);
  // This test uses a real random source, so two builds of the same source must still differ.
  SystemRandomSource random;
  const BuildResult first = CompileSetupSource(u"proj/setup.qvs", files, random);
  const BuildResult second = CompileSetupSource(u"proj/setup.qvs", files, random);
  ASSERT_TRUE(first.setup && second.setup);
  EXPECT_TRUE(IsGuidText(first.setup->script.revisionCode));
  EXPECT_NE(first.setup->script.revisionCode, second.setup->script.revisionCode);
  std::set<Text> keys;
  for (const BuildResult* build : {&first, &second}) {
    for (const CompiledScriptLine& line : build->setup->script.lines) {
      EXPECT_TRUE(IsGuidText(line.lineKey)) << TextToUtf8(line.lineKey);
      keys.insert(line.lineKey);
    }
  }
  // The set holds as many keys as there are lines in both builds, so no key repeats within a build
  // or across the two.
  EXPECT_EQ(keys.size(), 2 * first.setup->script.lines.size());
}

struct ErrorCase {
  const char* name;
  std::string main;
  std::vector<std::pair<std::string, std::string>> more;
  std::string expected;  // the start of the one message expected
};

TEST(SourceFormat, FaultsAreReportedWithFileAndLine) {
  const std::string file = "proj/setup.qvs(";
  // Each case must fail with exactly one error, whose formatted text starts with the expected
  // text. Line numbers are one-based over the file holding the fault, and a fault without a place
  // gives no line. An unbalanced quote or parenthesis is reported where it opened. ../ in an
  // include resolves from the including file's folder. A payload path may not leave its folder
  // even when the target exists. Component names are reported in upper case.
  const std::vector<ErrorCase> cases = {
      {"text before any section", "Comment\n" + kHead, {}, file + "1): text outside a section"},
      {"unknown section", kHead + "Comment\n[extras]\nx = 1\n", {}, file + "6): unknown section [extras]"},
      {"unknown setup directive", kHead + "[setup]\ncolour = blue\n", {}, file + "6): unknown directive \"colour\""},
      {"key without value", kHead + "[publisher]\npublisher\n", {}, file + "6): expected \"name = value\""},
      {"unbalanced quote", kHead + "Comment\nSet Variable(A, \"open)\nComment\n", {},
       file + "6): unbalanced quote"},
      {"unbalanced parenthesis", kHead + "Set Variable(A,\n  B\n", {}, file + "5): unbalanced parenthesis"},
      {"text after the parameter list", kHead + "Set Variable(A) extra\n", {}, file + "5): unexpected text after"},
      {"text after a closing quote", kHead + "Set Variable(\"A\" B)\n", {}, file + "5): unexpected text after a closing quote"},
      {"a parameter the engine would read as $", kHead + "Comment(x)\nComment($dollar$)\n", {},
       file + "6): the parameter \"$dollar$\" cannot be carried"},
      {"missing include", kHead + "Include Script(inc\\none.qvs)\n", {},
       file + "5): include script not found: \"proj/inc/none.qvs\""},
      {"include cycle", kHead + "Include Script(a.qvs)\n",
       {{"proj/a.qvs", "Comment\nInclude Script(sub/b.qvs)\n"}, {"proj/sub/b.qvs", "Include Script(../a.qvs)\n"}},
       "proj/sub/b.qvs(1): include cycle"},
      {"a section inside an include", kHead + "Include Script(a.qvs)\n", {{"proj/a.qvs", "Comment\n[setup]\n"}},
       "proj/a.qvs(2): an include script holds script lines only"},
      {"unbalanced brace", kHead + "Install Files(a) {\n  file x\n", {}, file + "5): unbalanced brace"},
      {"missing payload file", kHead + "Install Files(a) {\n  file x.txt\n}\n", {},
       file + "6): payload file not found: \"proj/x.txt\""},
      {"missing payload folder", kHead + "Install Files(a) {\n  from bin\n  folder lib\n}\n", {},
       file + "7): payload folder not found"},
      {"payload path leaving its folder", kHead + "Install Files(a) {\n  file ..\\secret.txt\n}\n",
       {{"secret.txt", "x"}}, file + "6): payload path \"..\\secret.txt\" must stay inside"},
      {"unknown payload directive", kHead + "Install Files(a) {\n  copy x\n}\n", {},
       file + "6): unknown payload directive \"copy\""},
      {"undeclared component", kHead + "Install Files(a) {\n  component extra\n  file x\n}\n", {{"proj/x", "1"}},
       file + "6): component \"EXTRA\" is not declared"},
      {"undeclared media", kHead + "Install Files(a) {\n  media web9\n}\n", {},
       file + "6): media \"web9\" is neither OFFLINE nor a block declared"},
      {"payload outside a media block in setup kind 2",
       "[setup]\nproduct code = {11111111-2222-3333-4444-555555555555}\ntitle = T\nsetup kind = 2\n[script]\n"
       "Install Files(a) {\n  media offline\n}\nInstall Files(b) {\n}\n",
       {}, file + "9): setup kind 2 keeps its payload in the engine cache"},
      {"bad web media name", kHead + "[web media]\nbad:name = x\n", {}, file + "6): the web media block name"},
      {"password beyond one byte per character", kHead + "[web media]\nW = \"\xE6\x97\xA5\"\n", {},
       file + "6): a media password holds"},
      {"media list naming no block", kHead + "[media list]\nW, a.dll, sys\n", {},
       file + "6): \"W\" is not a block declared"},
      {"product code not a GUID", "[setup]\nproduct code = 1234\ntitle = T\n", {}, file + "2): the product code must be"},
      {"title on two lines", "[setup]\nproduct code = {11111111-2222-3333-4444-555555555555}\ntitle = \"a\nb\"\n", {},
       file + "3): the value of \"title\" must fit on one line"},
      {"setting holding a lone $", kHead + "[settings]\nX = $\n", {}, file + "6): the value of \"X\" cannot be \"$\""},
      {"missing title", "[setup]\nproduct code = {11111111-2222-3333-4444-555555555555}\n", {},
       "proj/setup.qvs: [setup] needs a title"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BuildResult result = Compile(c.main, c.more);
    EXPECT_FALSE(result.setup);
    // Exactly one error each, so a single fault must not set off follow-on faults.
    ASSERT_EQ(result.errors.size(), 1u) << ErrorsOf(result);
    // rfind from position 0 only matches at the start, which makes this a prefix test.
    EXPECT_EQ(ErrorsOf(result).rfind(c.expected, 0), 0u) << ErrorsOf(result);
  }
}

TEST(SourceFormat, AllFaultsOfOneSourceAreReportedTogether) {
  // There are three faults in three places. Parsing goes on after each one, and the new [script]
  // header after the unknown section lets script lines resume.
  const BuildResult result = Compile(kHead + "Set Variable(A, \"x\" y)\nComment\n[oops]\n[script]\nCmd(a b\n  c)\n");
  EXPECT_FALSE(result.setup);
  EXPECT_EQ(ErrorsOf(result),
            "proj/setup.qvs(5): unexpected text after a closing quote: \"y)\"\n"
            "proj/setup.qvs(7): unknown section [oops]\n"
            "proj/setup.qvs(10): expected \",\" or \")\" after a parameter, found \"c)\"\n");
}

TEST(SourceFormat, MissingMainScriptIsOneError) {
  MemorySourceFiles files;
  CountingRandomSource random;
  // Nothing is added to files, so the main source cannot be read.
  const BuildResult result = CompileSetupSource(u"nowhere/setup.qvs", files, random);
  EXPECT_FALSE(result.setup);
  // There is one error, naming the file but no line.
  EXPECT_EQ(ErrorsOf(result), "nowhere/setup.qvs: cannot read the script source\n");
}

}  // namespace
}  // namespace quorvex::builder

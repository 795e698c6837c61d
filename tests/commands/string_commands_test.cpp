/*
 * Tests ParseString's split modes as a pure function, then the Parse String, Replace String and
 * Convert Case commands run through the command fixture, which sets and reads script variables.
 * Table rows give the source, the pattern, the mode and the two expected parts. The command tests
 * check that $NAME$ references are expanded whatever their letter case, that outputs land in
 * upper-cased variable names, and that a mode which is not a number throws.
 */
#include "commands/string_commands.h"

#include "command_test_support.h"
#include "engine/engine_error.h"

namespace quorvex::testing {
namespace {

TEST(ParseString, ModesTable) {
  struct Case {
    TextView source;
    TextView pattern;
    int32_t mode;
    TextView first;
    TextView second;
  };
  // Modes 0 and 1 split at the first or the last match of the pattern. With no match, mode 0
  // leaves everything in the first part and mode 1 in the second. Modes 2 and 3 read the pattern
  // as a count of characters taken from the left or the right, so "2" in mode 2 gives "a," and
  // "b,c". Non-numbers and modes outside 0 to 3 give two empty parts.
  const Case cases[] = {
      {u"a,b,c", u",", 0, u"a", u"b,c"},
      {u"a,b,c", u",", 1, u"a,b", u"c"},
      {u"a,b,c", u";", 0, u"a,b,c", u""},
      {u"a,b,c", u";", 1, u"", u"a,b,c"},
      {u"a,b,c", u"", 0, u"a,b,c", u""},
      {u"a,b,c", u"", 1, u"", u"a,b,c"},
      {u"key==value==x", u"==", 0, u"key", u"value==x"},
      {u"key==value==x", u"==", 1, u"key==value", u"x"},
      {u"a,b,c", u"0", 2, u"", u"a,b,c"},
      {u"a,b,c", u"2", 2, u"a,", u"b,c"},
      {u"a,b,c", u"9", 2, u"a,b,c", u""},
      {u"a,b,c", u"-2", 2, u"", u"a,b,c"},
      {u"a,b,c", u"2", 3, u"a,b", u",c"},
      {u"a,b,c", u"5", 3, u"", u""},
      {u"a,b,c", u"0", 3, u"a,b,c", u""},
      {u"a,b,c", u"x", 2, u"", u""},
      {u"a,b,c", u"x", 3, u"", u""},
      {u"a,b,c", u",", 4, u"", u""},
      {u"a,b,c", u",", -1, u"", u""},
  };
  for (const Case& c : cases) {
    // The fourth flag trims and the fifth ignores case, as the next test shows. Both are off here,
    // so matching is exact.
    const ParsedParts parts = ParseString(c.source, c.pattern, c.mode, false, false);
    EXPECT_EQ(parts.first, c.first) << TextToUtf8(c.source) << " / " << TextToUtf8(c.pattern) << " mode " << c.mode;
    EXPECT_EQ(parts.second, c.second) << TextToUtf8(c.source) << " / " << TextToUtf8(c.pattern) << " mode " << c.mode;
  }
}

TEST(ParseString, IgnoreCaseKeepsTheOriginalLettersAndTrimRemovesControls) {
  // With ignore-case on, "and" first matches "AND". Trimming is off, so the parts keep the
  // source's letters and the spaces around the match.
  ParsedParts parts = ParseString(u"Alpha AND Beta and Gamma", u"and", 0, false, true);
  EXPECT_EQ(parts.first, u"Alpha ");
  EXPECT_EQ(parts.second, u" Beta and Gamma");
  // Mode 1 splits at the last match, the lowercase "and", and trimming drops the spaces on both
  // sides.
  parts = ParseString(u"Alpha AND Beta and Gamma", u"AND", 1, true, true);
  EXPECT_EQ(parts.first, u"Alpha AND Beta");
  EXPECT_EQ(parts.second, u"Gamma");
  // Case-sensitive matching finds no "and", so mode 0 returns the whole source as the first part.
  parts = ParseString(u"Alpha AND Beta", u"and", 0, false, false);
  EXPECT_EQ(parts.first, u"Alpha AND Beta");
  // Trimming strips tabs, CR and LF, the 0x01 control character and spaces from both ends of each
  // part.
  parts = ParseString(u"\t name \r\n= value\x01 ", u"=", 0, true, false);
  EXPECT_EQ(parts.first, u"name");
  EXPECT_EQ(parts.second, u"value");
}

class StringCommands : public CommandTest {};

TEST_F(StringCommands, ParseStringStoresIntoDeclaredOutputs) {
  // Doubled backslashes in a stored value come out single, as in Convert Case below. Mode 1 then
  // splits at the last backslash, giving C:\dir and file.txt.
  Set(u"LINE", u"C:\\\\dir\\\\file.txt");
  Run(RunParseString, u"Parse String", {u"$LINE$", u"\\", u"folder", u"name", u"1", u"FALSE", u"FALSE"});
  EXPECT_EQ(Get(u"FOLDER"), u"C:\\dir");
  EXPECT_EQ(Get(u"NAME"), u"file.txt");

  // Only one output named: the other part goes nowhere.
  Run(RunParseString, u"Parse String", {u"a=b", u"=", u"", u"right", u"0", u"FALSE", u"FALSE"});
  // An empty output name stores nothing, not even under an empty variable name.
  EXPECT_EQ(Get(u"RIGHT"), u"b");
  EXPECT_FALSE(VariableExists(u""));

  // The mode "mode" does not parse as a number, so the command throws EConvertError instead of
  // splitting.
  EXPECT_THROW(Run(RunParseString, u"Parse String", {u"a", u"b", u"x", u"y", u"mode", u"", u""}), EConvertError);
}

TEST_F(StringCommands, ReplaceString) {
  struct Case {
    TextView source;
    TextView find;
    TextView replacement;
    TextView ignoreCase;
    TextView all;
    TextView result;
  };
  // An empty find text leaves the source alone. The "aaa" row shows that inserted text is not
  // searched again. CR LF in a result is stored as $NEWLINE$, whether it came from the source or
  // the replacement, and $NEWLINE$ as the find text matches CR LF.
  const Case cases[] = {
      {u"one two one", u"one", u"1", u"FALSE", u"FALSE", u"1 two one"},
      {u"one two one", u"one", u"1", u"FALSE", u"TRUE", u"1 two 1"},
      {u"One two ONE", u"one", u"1", u"FALSE", u"TRUE", u"One two ONE"},
      {u"One two ONE", u"one", u"1", u"TRUE", u"FALSE", u"1 two ONE"},
      {u"One two ONE", u"one", u"1", u"TRUE", u"TRUE", u"1 two 1"},
      {u"aaa", u"a", u"aa", u"FALSE", u"TRUE", u"aaaaaa"},
      {u"abc", u"", u"x", u"FALSE", u"TRUE", u"abc"},
      {u"line1\r\nline2", u"x", u"y", u"FALSE", u"TRUE", u"line1$NEWLINE$line2"},
      {u"a-b", u"-", u"\r\n", u"FALSE", u"FALSE", u"a$NEWLINE$b"},
      {u"a\r\nb\r\nc", u"$NEWLINE$", u";", u"FALSE", u"TRUE", u"a;b;c"},
  };
  // Find and replacement reach the command through variables. The lowercase $text$ still refers to
  // TEXT, and the result is written back into TEXT.
  for (const Case& c : cases) {
    Set(u"TEXT", c.source);
    Set(u"FIND", c.find);
    Set(u"WITH", c.replacement);
    Run(RunReplaceString, u"Replace String", {u"$text$", u"$FIND$", u"$WITH$", c.ignoreCase, c.all});
    EXPECT_EQ(Get(u"TEXT"), c.result) << TextToUtf8(c.source) << " / " << TextToUtf8(c.find);
  }
}

TEST_F(StringCommands, ConvertCase) {
  Set(u"DIR", u"C:\\Program Files\\");
  Set(u"NAME", u"$DIR$\\Ärger-Straße");
  // The first argument names the variable rather than referencing it, and TRUE converts to upper
  // case. $DIR$ is expanded first, and its trailing backslash plus the literal one collapse to a
  // single backslash.
  Run(RunConvertCase, u"Convert Case", {u"NAME", u"TRUE"});
  // Letters map one code unit to one, so "ß" keeps its place.
  EXPECT_EQ(Get(u"NAME"), u"C:\\PROGRAM FILES\\ÄRGER-STRAßE");
  Set(u"NAME", u"MiXeD \\\\Path");
  // The lowercase name still finds NAME. FALSE converts to lower case, and the doubled backslash
  // collapses as well.
  Run(RunConvertCase, u"Convert Case", {u"name", u"FALSE"});
  EXPECT_EQ(Get(u"NAME"), u"mixed \\path");
}

}  // namespace
}  // namespace quorvex::testing

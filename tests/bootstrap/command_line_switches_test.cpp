/*
 * Table-driven checks of setup command-line parsing: CommandLineTail cuts the program name off the
 * raw line, and ParseCommandLineSwitches sorts the remaining arguments into flags, value switches
 * with folder and file parts derived from them, and name/value lists. FolderPartWithBackslash
 * gives a path's folder part in the same form as those derived fields. Each case names its input
 * and the exact text expected.
 */
#include "bootstrap/command_line_switches.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

using Pairs = std::vector<std::pair<Text, Text>>;

// A quoted program name ends at its closing quote, an unquoted one at the first space; exactly one
// character after it is dropped, so any further spaces stay in the tail, as in " /s" and " two".
TEST(CommandLineTail, FollowsTheProgramNameRules) {
  const struct {
    const char16_t* commandLine;
    const char16_t* tail;
  } cases[] = {
      {u"\"C:\\Setup Files\\setup.exe\" /s TARGETDIR=D:\\App", u"/s TARGETDIR=D:\\App"},
      // One character after the closing quote is dropped, whatever it is.
      {u"\"C:\\setup.exe\"x/s", u"/s"},
      {u"\"C:\\setup.exe\"  /s", u" /s"},
      {u"\"C:\\setup.exe\"", u""},
      {u"\"C:\\setup.exe\" ", u""},
      // An unterminated quote: all of it is the program name.
      {u"\"C:\\Setup Files\\setup.exe /s", u""},
      {u"setup.exe /s /l=C:\\log.txt", u"/s /l=C:\\log.txt"},
      {u"setup.exe", u""},
      {u"C:\\Setup\\setup.exe  two", u" two"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandLineTail(c.commandLine), Text(c.tail)) << TextToUtf8(c.commandLine);
  }
}

// A flag is recognised only when the whole argument, ignoring case, is "/" or "-" followed by the
// switch text: "/s " with a trailing space, "//s" and "/updates" all fail.
TEST(CommandLineSwitches, SilentAndUpdateSwitchesMatchTheWholeArgument) {
  const struct {
    const char16_t* argument;
    bool silent;
    bool noSplash;
  } cases[] = {
      {u"/s", true, false},       {u"/S", true, false},           {u"-s", true, false},
      {u"/qn", true, false},      {u"-QN", true, false},          {u"/silent", false, false},
      {u"s", false, false},       {u"//s", false, false},         {u"/s ", false, false},
      {u"/update", false, true},  {u"-UpdateSetup", false, true}, {u"/updates", false, false},
      {u"/", false, false},
  };
  for (const auto& c : cases) {
    const CommandLineSwitches switches = ParseCommandLineSwitches({c.argument});
    EXPECT_EQ(switches.silent, c.silent) << TextToUtf8(c.argument);
    EXPECT_EQ(switches.noSplash, c.noSplash) << TextToUtf8(c.argument);
  }
}

// Each value is the lower-cased argument from its fourth character on. For
// "x/g=\\\\Server\\Share\\setup.exe" the dropped three are "x/g", so the value keeps the "=" and
// its folder part is "=\\\\server\\share\\".
TEST(CommandLineSwitches, ValueSwitchesTakeTheLowerCasedArgumentAfterThreeCharacters) {
  const CommandLineSwitches log = ParseCommandLineSwitches({u"/L=C:\\Logs\\Setup.log"});
  EXPECT_EQ(log.logPath, u"c:\\logs\\setup.log");

  // The switch text may stand anywhere in the argument; the first three
  // characters go whatever they are.
  const CommandLineSwitches policy = ParseCommandLineSwitches({u"x/g=\\\\Server\\Share\\setup.exe"});
  EXPECT_EQ(policy.groupPolicyValue, u"=\\\\server\\share\\setup.exe");
  EXPECT_EQ(policy.gpoPath, u"=\\\\server\\share\\");

  const CommandLineSwitches wrapper = ParseCommandLineSwitches({u"/m=C:\\Downloads\\Product Setup.EXE"});
  EXPECT_EQ(wrapper.wrapperPath, u"c:\\downloads\\product setup.exe");
  // The wrapper path splits into the folder up to and including its last backslash and the file
  // name after it.
  EXPECT_EQ(wrapper.sfxPath, u"c:\\downloads\\");
  EXPECT_EQ(wrapper.sfxFile, u"product setup.exe");

  const CommandLineSwitches sources = ParseCommandLineSwitches({u"-P=E:\\Sources"});
  EXPECT_EQ(sources.sourcesFolder, u"e:\\sources");

  // "-l=" is a log switch, "-g=" and "-m=" are not.
  const CommandLineSwitches dashes = ParseCommandLineSwitches({u"-l=a.log", u"-g=x\\y", u"-m=x\\y"});
  // Only the log switch is recognised after a dash; its value again starts at the fourth
  // character.
  EXPECT_EQ(dashes.logPath, u"a.log");
  EXPECT_EQ(dashes.groupPolicyValue, u"");
  EXPECT_EQ(dashes.wrapperPath, u"");
}

TEST(CommandLineSwitches, OnlyTheFirstMatchingArgumentCounts) {
  const CommandLineSwitches switches =
      ParseCommandLineSwitches({u"/s", u"/l=first.log", u"-L=second.log", u"/m=a\\one.exe", u"/m=b\\two.exe"});
  // Later arguments for a switch already found are ignored, whatever their case or prefix.
  EXPECT_EQ(switches.logPath, u"first.log");
  EXPECT_EQ(switches.sfxFile, u"one.exe");
  EXPECT_EQ(switches.sfxPath, u"a\\");
}

TEST(CommandLineSwitches, AbsentValueSwitchesLeaveEmptyValues) {
  const CommandLineSwitches switches = ParseCommandLineSwitches({u"/s"});
  EXPECT_TRUE(switches.logPath.empty());
  EXPECT_TRUE(switches.gpoPath.empty());
  EXPECT_TRUE(switches.sfxPath.empty());
  EXPECT_TRUE(switches.sfxFile.empty());
  EXPECT_TRUE(switches.sourcesFolder.empty());
  // A wrapper given without a folder has a file name but no folder.
  const CommandLineSwitches bare = ParseCommandLineSwitches({u"/m=setup.exe"});
  // With no backslash the folder part is empty, as FolderPartWithBackslash gives for "b.exe".
  EXPECT_EQ(bare.sfxPath, u"");
  EXPECT_EQ(bare.sfxFile, u"setup.exe");
}

TEST(CommandLineSwitches, NameValueArgumentsFillBothLists) {
  const CommandLineSwitches switches = ParseCommandLineSwitches({
      u"TARGETDIR=D:\\App",
      u"mode:Quiet",
      u"/s",
      u"-x=1",          // starts with "-": a switch, never a variable
      u"/Name=Value",   // starts with "/"
      u"Company=A=B",   // split at the first "="
      u"url:http://x",  // split at the first ":"
      u"=nameless",     // no name: no variable
      u"plain",
  });
  // An argument can feed both lists: "TARGETDIR=D:\\App" splits at the first "=" for one and at
  // the first ":" for the other, giving the name "TARGETDIR=D". Names are upper-cased, and
  // arguments starting with "/" or "-", with an empty name or with no separator add nothing.
  EXPECT_EQ(switches.lists.equalsList,
            (Pairs{{u"TARGETDIR", u"D:\\App"}, {u"COMPANY", u"A=B"}}));
  EXPECT_EQ(switches.lists.colonList,
            (Pairs{{u"TARGETDIR=D", u"\\App"}, {u"MODE", u"Quiet"}, {u"URL", u"http://x"}}));
}

TEST(CommandLineSwitches, ValuesKeepTheirCaseAndNamesAreUpperCased) {
  // Upper-casing of names reaches beyond ASCII, turning "été" into "ÉTÉ", while values are stored
  // as given.
  const CommandLineSwitches switches = ParseCommandLineSwitches({u"installLevel=High Value", u"\u00e9t\u00e9:\u00c9"});
  EXPECT_EQ(switches.lists.equalsList, (Pairs{{u"INSTALLLEVEL", u"High Value"}}));
  EXPECT_EQ(switches.lists.colonList, (Pairs{{u"\u00c9T\u00c9", u"\u00c9"}}));
}

TEST(FolderPartWithBackslash, EndsInABackslashOrIsEmpty) {
  EXPECT_EQ(FolderPartWithBackslash(u"c:\\a\\b.exe"), u"c:\\a\\");
  // A drive-relative name with no backslash still gets one after the drive colon.
  EXPECT_EQ(FolderPartWithBackslash(u"c:b.exe"), u"c:\\");
  EXPECT_EQ(FolderPartWithBackslash(u"\\\\server\\share\\"), u"\\\\server\\share\\");
  EXPECT_EQ(FolderPartWithBackslash(u"b.exe"), u"");
  EXPECT_EQ(FolderPartWithBackslash(u""), u"");
}

}  // namespace
}  // namespace quorvex

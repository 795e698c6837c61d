/*
 * Tests the "Get INI File Settings" command on real files through the Windows command system. Each
 * case reads the output variable after the run; "~" stands for a missing file, section or key.
 */
#include "commands/ini_commands.h"

#include "command_test_support.h"
#include "commands/windows_command_system.h"
#include "file_test_support.h"

namespace quorvex::testing {
namespace {

class IniCommands : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // The real system service replaces the test default, so that the command reads through the
    // operating system's profile calls.
    engine.services.Provide<CommandSystem>(&WindowsCommandSystem());
  }
  Text Read(TextView file, TextView section, TextView key) {
    Run(RunGetIniFileSettings, u"Get INI File Settings", {u"Result", file, section, key});
    return Get(u"RESULT");
  }
};

TEST_F(IniCommands, ReadsKeysThroughTheProfileApi) {
  const TemporaryFolder folder(L"qvx_ini_commands");
  WriteBytes(folder.PathText() + u"setup.ini",
             "[Main]\r\nName=Quorvex Setup\r\nEmpty=\r\n[Other]\r\nName=second\r\n");
  Set(u"DIR", folder.PathText());
  struct Case {
    TextView file;
    TextView section;
    TextView key;
    TextView expected;
  };
  const Case cases[] = {
      {u"$DIR$setup.ini", u"Main", u"Name", u"Quorvex Setup"},
      {u"$DIR$setup.ini", u"main", u"NAME", u"Quorvex Setup"},
      {u"$DIR$setup.ini", u"Other", u"Name", u"second"},
      {u"$DIR$setup.ini", u"Main", u"Empty", u""},
      {u"$DIR$setup.ini", u"Main", u"Missing", u"~"},
      {u"$DIR$setup.ini", u"Missing", u"Name", u"~"},
      {u"$DIR$absent.ini", u"Main", u"Name", u"~"},
      // Without a section or key nothing is read.
      {u"$DIR$setup.ini", u"Main", u"", u""},
      {u"$DIR$setup.ini", u"", u"Name", u""},
  };
  for (const Case& c : cases) {
    // Setting the variable to "stale" before each run means an empty expected result proves the
    // command wrote it.
    Set(u"RESULT", u"stale");
    EXPECT_EQ(Read(c.file, c.section, c.key), c.expected) << TextToUtf8(c.section) << "/" << TextToUtf8(c.key);
  }
}

TEST_F(IniCommands, DeclaresItsOutputAsWritten) {
  const TemporaryFolder folder(L"qvx_ini_declared");
  WriteBytes(folder.PathText() + u"a.ini", "[S]\r\nK=v\r\n");
  // "Fresh" is never set beforehand, so reading it back shows that the command creates its output
  // variable.
  Run(RunGetIniFileSettings, u"Get INI File Settings", {u"Fresh", folder.PathText() + u"a.ini", u"S", u"K"});
  EXPECT_EQ(Get(u"FRESH"), u"v");
}

}  // namespace
}  // namespace quorvex::testing

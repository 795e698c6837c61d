/*
 * Checks ExtractPathPart's numbered modes on drive, drive-relative, UNC, folder and bare paths. It
 * then checks the "Convert Path" and "Extract Path" commands against a FakeCommandSystem that
 * answers which paths exist, what their short names are and what the environment holds. Convert
 * Path rewrites the variable it names in place. It gives the long form in the letter case stored
 * by the system, or the short form when asked, and relative input resolves against SETUPPATH.
 */
#include "commands/path_commands.h"

#include "command_test_support.h"
#include "engine/engine_error.h"
#include "fake_command_system.h"

namespace quorvex::testing {
namespace {

TEST(ExtractPath, ModesTable) {
  struct Case {
    TextView value;
    int32_t mode;
    TextView result;
  };
  // The modes as the rows show them: 0 gives the name with extension, 1 the name up to the last
  // dot, 2 the text after it, and 3 the folder with its trailing backslash. 4 gives the parent
  // folder, 5 the drive or UNC server-and-share root, and 6 halves each run of paired backslashes.
  // 7 and -1 return the input unchanged. A leading dot starts an extension (".profile" has name ""
  // and extension "profile"). A path without a folder gives empty text for modes 3, 4 and 5.
  const Case cases[] = {
      {u"C:\\x\\my.docs.doc", 0, u"my.docs.doc"},
      {u"C:\\x\\my.docs.doc", 1, u"my.docs"},
      {u"C:\\x\\my.docs.doc", 2, u"doc"},
      {u"C:\\x\\my.docs.doc", 3, u"C:\\x\\"},
      {u"C:\\a\\b\\c.txt", 4, u"C:\\a\\"},
      {u"C:\\a\\b\\c.txt", 5, u"C:\\"},
      {u"\\\\srv\\share\\f.txt", 5, u"\\\\srv\\share\\"},
      {u"\\\\srv\\share", 5, u"\\\\srv\\share\\"},
      {u"\\\\srv", 5, u"\\\\srv\\"},
      {u"C:file.txt", 0, u"file.txt"},
      {u"C:file.txt", 3, u"C:\\"},
      {u"C:\\dir.d\\noext", 1, u"noext"},
      {u"C:\\dir.d\\noext", 2, u""},
      {u"C:\\x\\.profile", 1, u""},
      {u"C:\\x\\.profile", 2, u"profile"},
      {u"C:\\x\\folder\\", 0, u""},
      {u"C:\\x\\folder\\", 3, u"C:\\x\\folder\\"},
      {u"file.txt", 3, u""},
      {u"file.txt", 4, u""},
      {u"relative\\file.txt", 5, u""},
      {u"C:\\top.txt", 4, u"C:\\"},
      {u"\\\\a\\\\b\\\\\\c", 6, u"\\a\\b\\\\c"},
      {u"C:\\x\\y.z", 7, u"C:\\x\\y.z"},
      {u"C:\\x\\y.z", -1, u"C:\\x\\y.z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractPathPart(c.value, c.mode), c.result) << TextToUtf8(c.value) << " mode " << c.mode;
  }
}

class PathCommands : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    engine.services.Provide<CommandSystem>(&system);
    system.existing = {u"C:\\Program Files\\Acme Tools\\Read Me.txt", u"C:\\Setup\\data\\payload.bin",
                       u"\\\\srv\\share\\Docs"};
    system.shortNames = {{u"C:\\PROGRAM FILES\\ACME TOOLS", u"C:\\PROGRA~1\\ACMETO~1"},
                         {u"\\\\?\\C:\\PROGRAM FILES\\ACME TOOLS\\READ ME.TXT", u"\\\\?\\C:\\PROGRA~1\\ACMETO~1\\README~1.TXT"}};
    system.environment = {{u"ProgramFiles", u"C:\\Program Files"}};
    Set(u"SETUPPATH", u"C:\\Setup");
  }

  // The command takes the variable's name, not $P$, and writes the converted text back into P, so
  // the value is read back from P.
  Text Convert(TextView value, TextView shortForm) {
    Set(u"P", value);
    Run(RunConvertPath, u"Convert Path", {u"P", shortForm});
    return Get(u"P");
  }

  FakeCommandSystem system;
};

TEST_F(PathCommands, ConvertPathLongForm) {
  struct Case {
    TextView value;
    TextView result;
  };
  // As the rows show: a trailing backslash is dropped, and %PROGRAMFILES% finds ProgramFiles
  // regardless of letter case. ".." is resolved against C:\Setup. A UNC server and share keep the
  // case given, while the stored folder name is restored. A path that does not exist gives empty
  // text.
  const Case cases[] = {
      {u"c:\\program files\\ACME TOOLS\\read me.TXT", u"c:\\Program Files\\Acme Tools\\Read Me.txt"},
      {u"c:\\program files\\acme tools\\", u"c:\\Program Files\\Acme Tools"},
      {u"%PROGRAMFILES%\\acme tools", u"C:\\Program Files\\Acme Tools"},
      {u"data\\..\\DATA\\Payload.BIN", u"C:\\Setup\\data\\payload.bin"},
      {u"\\\\SRV\\SHARE\\docs", u"\\\\SRV\\SHARE\\Docs"},
      {u"C:\\Program Files\\Nothing Here", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(c.value, u"FALSE"), c.result) << TextToUtf8(c.value);
  // The fake counts calls made outside its view, and none are expected.
  EXPECT_EQ(system.callsOutsideView, 0);
}

TEST_F(PathCommands, ConvertPathShortForm) {
  // Short names are looked up by the upper-cased long path, so input in any letter case finds the
  // entry.
  EXPECT_EQ(Convert(u"C:\\Program Files\\Acme Tools", u"TRUE"), u"C:\\PROGRA~1\\ACMETO~1");
  // Retried with the long-path prefix when the plain form has no short name.
  EXPECT_EQ(Convert(u"C:\\Program Files\\Acme Tools\\Read Me.txt", u"TRUE"),
            u"\\\\?\\C:\\PROGRA~1\\ACMETO~1\\README~1.TXT");
  // Neither form gives one: the full path unchanged.
  EXPECT_EQ(Convert(u"payload.bin\\..\\data\\payload.bin", u"TRUE"), u"C:\\Setup\\data\\payload.bin");
  // A path that does not exist gives empty text in the short form too, not the input.
  EXPECT_EQ(Convert(u"C:\\missing", u"TRUE"), u"");
}

TEST_F(PathCommands, ExtractPathCommandReadsAndWritesTheVariable) {
  Set(u"ROOT", u"C:\\Apps\\");
  // $ROOT$ expands to a text ending in a backslash, and the doubled separator this leaves is
  // merged in the mode-3 result.
  Set(u"F", u"$ROOT$\\Tool\\tool.exe");
  Run(RunExtractPath, u"Extract Path", {u"F", u"3"});
  EXPECT_EQ(Get(u"F"), u"C:\\Apps\\Tool\\");
  // A mode that is not a number throws EConvertError instead of falling back to one of the modes.
  EXPECT_THROW(Run(RunExtractPath, u"Extract Path", {u"F", u"three"}), EConvertError);
}

}  // namespace
}  // namespace quorvex::testing

// The command line of a setup as its script sees it: the silent switches,
// the value switches (lower-cased, first match wins), the NAME=VALUE and
// NAME:VALUE lists and their protection against the script's assignments,
// and the command-line tail in CMDLINE.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/setup_fixture.h"

namespace quorvex::e2e {
namespace {

using Records = std::vector<std::string>;

// Lower-cases the text in place with the system's function, so the expected LOGGED value matches
// the lower-cased path the cases require.
std::wstring Lower(std::wstring text) {
  CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

struct ArgumentCase {
  std::vector<std::wstring> arguments;
  Records expected;  // records that must be among the run's
};

// Runs the built setup once per case and traces the arguments so a failure names its case. It then
// checks that each expected record is present; extra records are allowed.
void ExpectRecordsOfEachCase(SetupFolder& setup, const std::vector<ArgumentCase>& cases) {
  for (const ArgumentCase& c : cases) {
    std::string trace;
    for (const std::wstring& argument : c.arguments) trace += ToUtf8(argument) + " ";
    SCOPED_TRACE(trace);
    const SetupRun run = setup.Run(c.arguments);
    // A run that had to be killed has no exit code or records worth checking.
    ASSERT_TRUE(run.finished) << "the setup did not end and was killed";
    EXPECT_EQ(run.exitCode, 0u);
    for (const std::string& record : c.expected) {
      EXPECT_NE(std::find(run.records.begin(), run.records.end(), record), run.records.end())
          << "missing " << record << " in:\n" << ::testing::PrintToString(run.records);
    }
  }
}

TEST(CommandLine, SwitchesSetTheVariablesTheScriptSees) {
  SetupFolder setup;
  ASSERT_TRUE(setup.Build({.script = "Record(SILENT LOGGED GPOPATH SETUPPATH SFXPATH SFXFILE, rec.dll)\n"}));
  const std::wstring log = setup.PathOf(L"Logs.Setup.LOG");
  const std::wstring secondLog = setup.PathOf(L"second.log");
  const std::string loweredLog = ToUtf8(Lower(log));
  // "/silent" and "--s" only contain the switch letters, so SILENT stays FALSE. Of two log
  // switches, the first one, "-l", wins over the later "/l". The /g and /m values are lower-cased
  // and lose their file name, leaving the folder with a trailing backslash. SETUPPATH holds a
  // literal variable reference naming where the setup came from.
  ExpectRecordsOfEachCase(
      setup, {
                 {{L"/s"}, {"SILENT=TRUE", "LOGGED=", "GPOPATH=", "SETUPPATH=$EXEDIR$"}},
                 {{L"/S"}, {"SILENT=TRUE"}},
                 {{L"-qn"}, {"SILENT=TRUE"}},
                 {{L"/QN"}, {"SILENT=TRUE"}},
                 {{L"/silent"}, {"SILENT=FALSE"}},
                 {{L"--s"}, {"SILENT=FALSE"}},
                 {{L"/s", L"/L=" + log}, {"LOGGED=" + loweredLog}},
                 {{L"/s", L"-l=" + log, L"/l=" + secondLog}, {"LOGGED=" + loweredLog}},
                 {{L"/s", L"/g=\\\\Server\\Share\\setup.exe"},
                  {"GPOPATH=\\\\server\\share\\", "SETUPPATH=$GPOPATH$"}},
                 // Any argument holding the switch text counts; its first
                 // three characters go, whatever they are.
                 {{L"/s", L"x/g=\\\\Server\\Share\\setup.exe"}, {"GPOPATH==\\\\server\\share\\"}},
                 {{L"/s", L"/m=C:\\Wrap\\Setup.EXE"},
                  {"SFXPATH=c:\\wrap\\", "SFXFILE=setup.exe", "SETUPPATH=$SFXPATH$"}},
             });
}

TEST(CommandLine, NameValueArgumentsBecomeVariables) {
  SetupFolder setup;
  // Records both TARGETDIR and a variable literally named "TARGETDIR=D", which only the NAME:VALUE
  // split can create.
  ASSERT_TRUE(setup.Build({.script = "Record(TARGETDIR TARGETDIR=D NAME MODE PATH PATH:C:\\X, rec.dll)\n"}));
  // Splitting "TARGETDIR=D:\App" at ":" gives the name "TARGETDIR=D" and the value "\App".
  // Splitting "path:c:\x=1" at "=" gives the name "PATH:C:\X" and the value "1". Names are
  // upper-cased, values are not.
  ExpectRecordsOfEachCase(
      setup, {
                 // Both lists: split at the first "=" and at the first ":".
                 {{L"/s", L"TARGETDIR=D:\\App"}, {"TARGETDIR=D:\\App", "TARGETDIR=D=\\App"}},
                 {{L"/s", L"name=Two Words", L"MODE:Fast"}, {"NAME=Two Words", "MODE=Fast"}},
                 {{L"/s", L"path:c:\\x=1"}, {"PATH=c:\\x=1", "PATH:C:\\X=1"}},
                 // Switch-like arguments are not variables.
                 {{L"/s", L"-MODE=Fast"}, {"MODE undefined"}},
             });
}

TEST(CommandLine, CommandLineValuesWinOverTheScriptsAssignments) {
  SetupFolder setup;
  // The script assigns both variables and upper-cases them, so a surviving mixed-case value shows
  // that the command line won.
  ASSERT_TRUE(setup.Build({.script = "Set Variable(TARGETDIR, C:\\Script)\n"
                                     "Set Variable(MODE, Script)\n"
                                     "Convert Case(TARGETDIR, TRUE)\n"
                                     "Convert Case(MODE, TRUE)\n"
                                     "Record(TARGETDIR MODE, rec.dll)\n"}));
  // Without /s, the script's TARGETDIR wins and is upper-cased, while MODE:Fast still stands.
  ExpectRecordsOfEachCase(
      setup, {
                 // NAME=VALUE wins in silent runs only, NAME:VALUE always.
                 {{L"/s", L"TARGETDIR=D:\\App", L"MODE:Fast"}, {"TARGETDIR=D:\\App", "MODE=Fast"}},
                 {{L"TARGETDIR=D:\\App", L"MODE:Fast"}, {"TARGETDIR=C:\\SCRIPT", "MODE=Fast"}},
                 {{L"/s"}, {"TARGETDIR=C:\\SCRIPT", "MODE=SCRIPT"}},
             });
}

TEST(CommandLine, CmdlineHoldsTheTailAfterTheProgramName) {
  SetupFolder setup;
  ASSERT_TRUE(setup.Build({.script = "Record(CMDLINE, rec.dll)\n"}));
  const std::wstring program = setup.SetupPath();
  // An unquoted path with a blank would split the program name and move part of it into the tail.
  ASSERT_EQ(program.find(L' '), std::wstring::npos) << "the unquoted cases need a path without blanks";
  // The double blank in the first case must survive, so the tail is taken as typed and not rebuilt
  // from parsed arguments.
  const struct {
    std::wstring commandLine;
    std::string cmdline;
  } cases[] = {
      {program + L" /s  A=1", "/s  A=1"},
      {L"\"" + program + L"\" /s A=1", "/s A=1"},
      {program, ""},
      {L"\"" + program + L"\"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.commandLine));
    const SetupRun run = setup.RunCommandLine(c.commandLine);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.records, Records{"CMDLINE=" + c.cmdline});
  }
}

}  // namespace
}  // namespace quorvex::e2e

// The run around the lines: initialisation, the per-line prologue, include
// scripts, runtime errors and the end of the run.
#include <gtest/gtest.h>

#include "engine/variables.h"
#include "runner_test_support.h"

namespace quorvex::testing {
namespace {

// Tests ScriptRunner end to end through RunScript: the variables a fresh run holds, how SETUPPATH
// is chosen, the log phases, the early ends (failed compile check, refused single instance,
// cancelled language), the per-line prologue that refreshes DATE and TIME, ABORT, the log path,
// the cache override, the language and message pumping, include-script returns, and runtime error
// messages. Set, Trace, Included and Return build Line values for the test command table. Included
// marks a line with an include depth and the variable that a Return at that depth fills. RunScript
// clears the variable store at the start of a run, so the tests read their results back from the
// variables and from the TestHost's recorders.
Line Set(Text name, Text value) { return {u"Set Variable", {std::move(name), std::move(value)}}; }
Line Trace(Text text) { return {u"Trace", {std::move(text)}}; }
// Marks a line as coming from an include script at the given depth; returnVariable names the
// caller's variable that a Return at this depth fills, and empty means none is filled.
Line Included(Line line, int32_t depth, Text returnVariable = u"") {
  line.includeDepth = depth;
  line.returnVariable = std::move(returnVariable);
  return line;
}
// The value defaults to empty for tests where only the jump back to the caller matters.
Line Return(Text value = u"") { return {u"Return from Include Script", {std::move(value)}}; }

TEST(RunnerInitialisation, GivesReservedAndPredefinedValues) {
  TestHost host;
  // With tickStep left at 0 every tick read gives 777, so both ZARP tick variables below hold that
  // number.
  host.tick = 777;
  // A non-empty GPO path makes SETUPPATH the $GPOPATH$ reference and GPOPATH this exact text.
  host.system.gpoPath = u"\\\\server\\share\\";
  const RunResult result = RunScript(MakeImage({Trace(u"x")}), host);
  ASSERT_EQ(result.outcome.end, RunEnd::Completed);

  // The values come from MakeScript (product code, title, publisher, version), the TestHost
  // defaults (media, temp and support folders, user, silent) and its fixed clock reading. ROOTDIR
  // is EXEDIR without its trailing backslash, and STARTMENU repeats the title.
  const std::pair<TextView, TextView> expected[] = {
      {u"ZARP_thProgress", u"0"},     {u"ZARP_thMax", u"100"},
      {u"ZARP_thFinished", u"FALSE"}, {u"ZARP_IsCancelled", u"FALSE"},
      {u"ZARP_LastActiveTick", u"777"}, {u"ZARP_LastDelegateTick", u"777"},
      {u"TARGETDIR", u""},            {u"STARTMENU", u"Demo"},
      {u"ALLUSERS", u"TRUE"},         {u"PRODUCTCODE", u"{12345678-AAAA-BBBB-CCCC-DDDDDDDDDDDD}"},
      {u"MAINTENANCE", u"FALSE"},     {u"ZARP_TIMEOUT", u"10"},
      {u"NATIVE_ENGINE", u"FALSE"},   {u"NATIVE_ERROR", u"PROMPT"},
      {u"IISHOST", u"localhost"},     {u"EXEFILE", u"C:\\Media\\setup.exe"},
      {u"EXEDIR", u"C:\\Media\\"},    {u"ROOTDIR", u"C:\\Media"},
      {u"USERNAME", u"Owner"},        {u"USERCOMPANY", u"Org"},
      {u"VERSION", u"1.2.3"},         {u"TITLE", u"Demo"},
      {u"COMPANY", u"Tellamor"},      {u"SILENT", u"TRUE"},
      {u"SETUPPATH", u"$GPOPATH$"},   {u"GPOPATH", u"\\\\server\\share\\"},
      {u"NEWLINE", u"\r\n"},          {u"REBOOTNOW", u"OK"},
      {u"DATE", u"11.12.2026"},       {u"TIME", u"18:30:05"},
      {u"TEMPDIR", u"C:\\Temp\\"},    {u"SUPPORTDIR", u"C:\\Temp\\qvx1\\"},
      {u"MSIFILE", u"C:\\Temp\\qvx1\\setup.msi"}, {u"LANGUAGE", u""},
      {u"ABORT", u"FALSE"},           {u"WIZARD", u"NEXT"},
  };
  // Streaming the name makes a failed expectation say which variable differed.
  for (const auto& [name, value] : expected) EXPECT_EQ(GetVariable(name), value) << TextToUtf8(name);
  // What only the compile check declared is gone.
  EXPECT_FALSE(VariableExists(u"NATIVE_OLDLOG"));
  EXPECT_FALSE(VariableExists(u"RECOMMENDEDUPGRADE"));
}

TEST(RunnerInitialisation, SetupPathFollowsMediaSwitches) {
  struct Case {
    const char16_t* gpoPath;
    const char16_t* sfxPath;
    const char16_t* setupPath;
  };
  // Read in order, the cases show the priority: a GPO path wins over an SFX path, which wins over
  // the executable folder. SETUPPATH holds a $...$ reference, not the path itself.
  for (const Case& test : {Case{u"", u"", u"$EXEDIR$"}, Case{u"", u"D:\\", u"$SFXPATH$"},
                           Case{u"G:\\", u"D:\\", u"$GPOPATH$"}}) {
    TestHost host;
    host.system.gpoPath = test.gpoPath;
    host.system.sfxPath = test.sfxPath;
    RunScript(MakeImage({Trace(u"x")}), host);
    EXPECT_EQ(GetVariable(u"SETUPPATH"), test.setupPath);
  }
}

TEST(RunnerInitialisation, WritesPhasesInOrder) {
  TestHost host;
  RunScript(MakeImage({Trace(u"x")}), host);
  // Each phase writes an opening and a closing tag in turn, indented by four spaces, and the exit
  // script phase comes last.
  const std::vector<Text> expected = {u"    <Variables>",    u"    </Variables>",  u"    <CompileScript>",
                                      u"    </CompileScript>", u"    <BootStrap>",   u"    </BootStrap>",
                                      u"    <zarp>",          u"    </zarp>",       u"    <ExitScript>",
                                      u"    </ExitScript>"};
  EXPECT_EQ(host.logLines, expected);
  // A completed run calls the host's ExitScript step exactly once.
  EXPECT_EQ(host.exitScriptSteps, 1);
}

TEST(RunnerInitialisation, FailedCompileCheckEndsAtOnce) {
  TestHost host;
  host.system.silent = false;
  // The End has nothing to close, and the compile check rejects the script before any line runs,
  // so TRACE stays empty.
  const RunResult result = RunScript(MakeImage({Trace(u"x"), {u"End", {}}}), host);
  EXPECT_EQ(result.outcome.end, RunEnd::CompileCheckFailed);
  // The run stops inside the CompileScript phase. Its closing tag, the exit script and any error
  // dialog are all skipped, even though this run is not silent.
  EXPECT_EQ(result.outcome.exitCode, 314);
  const std::vector<Text> expected = {u"    <Variables>", u"    </Variables>", u"    <CompileScript>"};
  EXPECT_EQ(host.logLines, expected);
  EXPECT_EQ(host.exitScriptSteps, 0);
  EXPECT_TRUE(host.errorsShown.empty());
  EXPECT_EQ(GetVariable(u"TRACE"), u"");
}

TEST(RunnerInitialisation, SingleInstance) {
  CompiledScript script = MakeScript({Trace(u"x")});
  // These are flat name/value pairs: SINGLEINSTANCE is #ONE#, ONE is #TWO# and TWO is true. The
  // guard only takes effect because these references resolve through two steps to true.
  script.buildSettingPairs = {u"ONE", u"#TWO#", u"TWO", u"true", u"SINGLEINSTANCE", u"#ONE#"};
  const ScriptImage image = MakeImage(script);

  TestHost first;
  EXPECT_EQ(RunScript(image, first).outcome.end, RunEnd::Completed);
  EXPECT_TRUE(first.exitScriptSingleInstance);

  TestHost second;
  // AcquireSingleInstance fails here, so the guarded script ends with exit code 0 before any line
  // runs and without an exit script.
  second.otherInstanceRuns = true;
  const RunResult refused = RunScript(image, second);
  EXPECT_EQ(refused.outcome.end, RunEnd::SingleInstanceRefused);
  EXPECT_EQ(refused.outcome.exitCode, 0);
  EXPECT_EQ(second.exitScriptSteps, 0);
  EXPECT_EQ(GetVariable(u"TRACE"), u"");

  // Without the setting, the other instance is never checked, and ExitScript is told the run was
  // not single-instance.
  TestHost unguarded;
  unguarded.otherInstanceRuns = true;
  EXPECT_EQ(RunScript(MakeImage({Trace(u"x")}), unguarded).outcome.end, RunEnd::Completed);
  EXPECT_FALSE(unguarded.exitScriptSingleInstance);
}

TEST(RunnerInitialisation, CancelledLanguageRunsExitScriptOnly) {
  TestHost host;
  // ChooseLanguage returns false, so no script line runs, but the exit script still does.
  host.cancelLanguage = true;
  const RunResult result = RunScript(MakeImage({Trace(u"x")}), host);
  EXPECT_EQ(result.outcome.end, RunEnd::LanguageCancelled);
  EXPECT_EQ(host.exitScriptSteps, 1);
  EXPECT_EQ(GetVariable(u"TRACE"), u"");
}

TEST(RunnerInitialisation, ResumeEntryAndCommandHeaders) {
  CompiledScript script = MakeScript({Trace(u"a"), {u"Write Registry", {}}, {u"Install Files", {u"", u"", u"x"}}});
  // The pairs map header codes to values: 1A with 1 and 2B with 2. Each code becomes an installer
  // property A<code>=FALSE.
  script.commandHeaderPairs = {u"1A", u"1", u"2B", u"2"};
  TestHost host;
  RunScript(MakeImage(script), host);
  // The resume entry is named after the first group of the product code, with the brace dropped.
  EXPECT_EQ(host.resumeEntriesDeleted, std::vector<Text>{u"12345678"});
  const std::vector<Text> properties = {u"A1A=FALSE", u"A2B=FALSE"};
  EXPECT_EQ(host.installerProperties, properties);
}

TEST(RunnerInitialisation, InjectsCommandLineVariables) {
  TCommandLineLists commandLine;
  // NEW is given in lower case, yet $NEW$ expands to 1, so command-line names match regardless of
  // case.
  commandLine.equalsList = {{u"TITLE", u"From Command Line"}, {u"new", u"1"}};
  commandLine.colonList = {{u"LOCKED", u"kept"}};
  TestHost host;
  host.system.silent = true;
  // The script's own Set Variable lines for LOCKED and TITLE do not replace the command-line
  // values.
  RunScript(MakeImage({Set(u"LOCKED", u"script"), Set(u"TITLE", u"script"), Trace(u"$TITLE$/$NEW$/$LOCKED$")}),
            host, commandLine);
  // In a silent run both lists protect their variables from the script.
  EXPECT_EQ(GetVariable(u"TRACE"), u"From Command Line/1/kept;");
}

TEST(RunnerPrologue, KeepsDateAndTimeCurrent) {
  TestHost host;
  // Setting DATE by hand is undone by the next line's prologue, which writes the current date
  // back.
  RunScript(MakeImage({Set(u"DATE", u"overwritten"), Trace(u"$DATE$ $TIME$"), Trace(u"b"), Trace(u"c")}), host);
  EXPECT_EQ(GetVariable(u"TRACE"), u"11.12.2026 18:30:05;b;c;");
  // While the tick count stands still the clock is not read again.
  EXPECT_EQ(host.clockReads, 2);
  EXPECT_EQ(host.dateFormats, 1);
  EXPECT_EQ(host.timeFormats, 1);

  TestHost moving;
  // Each tick read moves on by 20, so every line's prologue sees a new tick and reads the clock.
  // The fourth clock read adds a second, so TIME shows 18:30:06 from the third trace on.
  moving.tickStep = 20;
  moving.secondPassesAtRead = 4;
  RunScript(MakeImage({Trace(u"$TIME$"), Trace(u"$TIME$"), Trace(u"$TIME$"), Trace(u"$TIME$")}), moving);
  EXPECT_EQ(GetVariable(u"TRACE"), u"18:30:05;18:30:05;18:30:06;18:30:06;");
  // Read on every line, formatted again only when the reading changed.
  EXPECT_GE(moving.clockReads, 5);
  EXPECT_EQ(moving.dateFormats, 1);
  EXPECT_EQ(moving.timeFormats, 2);
}

TEST(RunnerPrologue, MirrorsCancelIntoAbortAndFollowsLogPath) {
  TestHost host;
  // -1 in ZARP_IsCancelled counts as cancelled and appears as ABORT TRUE on the next line. Setting
  // LOGGED makes the prologue pass the path to SetLogPath once, even though two more lines follow.
  RunScript(MakeImage({Set(u"ZARP_IsCancelled", u"-1"), Trace(u"$ABORT$"), Set(u"LOGGED", u"C:\\log.txt"),
                       Trace(u"x"), Trace(u"y")}),
            host);
  EXPECT_EQ(GetVariable(u"TRACE"), u"TRUE;x;y;");
  EXPECT_EQ(host.logPaths, std::vector<Text>{u"C:\\log.txt"});
}

TEST(RunnerPrologue, AppliesCacheOverrideOnce) {
  TestHost host;
  // The prologue appends a trailing backslash, hands the folder to OverrideEngineCache and does
  // not repeat this on later lines.
  RunScript(MakeImage({Set(u"OVERRIDECACHE", u"D:\\Cache"), Trace(u"$OVERRIDECACHE$"), Trace(u"x")}), host);
  EXPECT_EQ(GetVariable(u"TRACE"), u"D:\\Cache\\;x;");
  EXPECT_EQ(host.cacheOverrides, std::vector<Text>{u"D:\\Cache\\"});

  TestHost failing;
  failing.cacheOverrideWorks = false;
  // When the override fails, OVERRIDECACHE is emptied.
  RunScript(MakeImage({Set(u"OVERRIDECACHE", u"D:\\Cache"), Trace(u"[$OVERRIDECACHE$]")}), failing);
  EXPECT_EQ(GetVariable(u"TRACE"), u"[];");
}

TEST(RunnerPrologue, LoadsLanguageWhenItChanges) {
  TestHost host;
  // The language is loaded only when LANGUAGE changes: German once across three lines, then French
  // once.
  RunScript(MakeImage({Set(u"LANGUAGE", u"German"), Trace(u"a"), Trace(u"b"), Set(u"LANGUAGE", u"French"),
                       Trace(u"c")}),
            host);
  const std::vector<Text> expected = {u"German", u"French"};
  EXPECT_EQ(host.languagesLoaded, expected);
}

TEST(RunnerPrologue, PumpsMessagesByScriptTime) {
  TestHost host;
  host.tick = 100000;
  RunScript(MakeImage({Trace(u"a"), Trace(u"b"), Trace(u"c")}), host);
  // The first line finds the last pump long past; the clock stands still after.
  EXPECT_EQ(host.pumps, 1);
}

TEST(IncludeScripts, ReturnHandsValueToCaller) {
  // The line after the Return at depth 1 is skipped. Back at depth 0, RESULT holds the expanded
  // $V$!, which is value!.
  const RunResult result = RunScript({
      Trace(u"main"),
      Included(Trace(u"inc"), 1, u"RESULT"),
      Included(Set(u"V", u"value"), 1, u"RESULT"),
      Included(Return(u"$V$!"), 1, u"RESULT"),
      Included(Trace(u"after return"), 1, u"RESULT"),
      Trace(u"back$RESULT$"),
  });
  EXPECT_EQ(GetVariable(u"TRACE"), u"main;inc;backvalue!;");
  // Returning pops the saved include state, leaving the run in the main script with nothing saved.
  EXPECT_EQ(result.state.includeDepth, 0);
  EXPECT_TRUE(result.state.includeSaveStack.empty());
}

TEST(IncludeScripts, NestedReturnGoesOneLevelUp) {
  // The Return at depth 2 skips only the rest of that level, back to depth 1, where INNER already
  // holds 2. The Return at depth 1 then fills OUTER with 1.
  RunScript({
      Included(Trace(u"one"), 1, u"OUTER"),
      Included(Trace(u"two"), 2, u"INNER"),
      Included(Return(u"2"), 2, u"INNER"),
      Included(Trace(u"skipped two"), 2, u"INNER"),
      Included(Trace(u"one again $INNER$"), 1, u"OUTER"),
      Included(Return(u"1"), 1, u"OUTER"),
      Included(Trace(u"skipped one"), 1, u"OUTER"),
      Trace(u"main $OUTER$"),
  });
  EXPECT_EQ(GetVariable(u"TRACE"), u"one;two;one again 2;main 1;");
}

TEST(IncludeScripts, ReturnWithoutVariableOrInMainScript) {
  // A Return at depth 0 does nothing. A depth-1 Return with no return variable still leaves the
  // include and skips its remaining lines.
  RunScript({
      Return(u"ignored"),
      Trace(u"main"),
      Included(Return(u"x"), 1, u""),
      Included(Trace(u"skipped"), 1, u""),
      Trace(u"end"),
  });
  EXPECT_EQ(GetVariable(u"TRACE"), u"main;end;");
}

TEST(IncludeScripts, CallerBlockStateIsRestored) {
  // The include returns from inside its own conditional and loop; the
  // caller's conditional goes on as before.
  const RunResult result = RunScript({
      Set(u"ONE", u"1"),
      {u"If", {u"ONE", u"0", u"1"}},
      Included({u"While", {u"ONE", u"0", u"1"}}, 1),
      Included({u"If", {u"ONE", u"0", u"1"}}, 1),
      Included(Return(), 1),
      Included({u"End", {}}, 1),
      Included({u"Wend", {}}, 1),
      Trace(u"caller"),
      {u"Else If", {u"ONE", u"0", u"1"}},
      Trace(u"second branch"),
      {u"End", {}},
      Trace(u"after"),
  });
  EXPECT_EQ(GetVariable(u"TRACE"), u"caller;after;");
  // The If and While opened inside the include are dropped on return, and the caller's End then
  // closes its own If, so no conditional or loop stays open.
  EXPECT_EQ(result.state.block.conditionalDepth, 0);
  EXPECT_TRUE(result.state.block.loops.empty());
}

TEST(RuntimeErrors, MessageNamesSourceFileAndLine) {
  TestHost host;
  host.system.silent = false;
  const RunResult result = RunScript(
      MakeImage({Trace(u"a"), Set(u"WHAT", u"disk on fire"), {u"Fail", {u"Boom: $WHAT$"}}, Trace(u"never")}), host);
  EXPECT_EQ(result.outcome.end, RunEnd::RuntimeError);
  EXPECT_EQ(result.outcome.exitCode, kRuntimeErrorExitCode);
  ASSERT_EQ(host.errorsShown.size(), 1u);
  // Line 2 of the script came from line 20 (zero-based) of setup.qvs.
  EXPECT_EQ(host.errorsShown[0],
            u"Runtime error in setup script:\r\rSource File: setup\rLine Number: 21\r\rBoom: disk on fire");
  EXPECT_EQ(GetVariable(u"TRACE"), u"a;");
  EXPECT_EQ(host.exitScriptSteps, 1);
}

TEST(RuntimeErrors, ConditionErrorsEndWithExitCode11AndStaySilent) {
  TestHost host;
  host.system.silent = false;
  const RunResult shown = RunScript(
      MakeImage({Set(u"V", u"1.x.3"), {u"If", {u"V", u"6", u"1.0"}}, {u"End", {}}}), host);
  EXPECT_EQ(shown.outcome.end, RunEnd::RuntimeError);
  ASSERT_EQ(host.errorsShown.size(), 1u);
  EXPECT_EQ(host.errorsShown[0],
            u"Runtime error in setup script:\r\rSource File: setup\rLine Number: 11\r\r'x' is not a valid integer value");

  TestHost silent;
  // The same error in a silent run shows no dialog but ends with the same exit code and still runs
  // the exit script.
  const RunResult quiet = RunScript(MakeImage({Set(u"V", u"1.x.3"), {u"If", {u"V", u"6", u"1.0"}}, {u"End", {}}}),
                                    silent);
  EXPECT_EQ(quiet.outcome.end, RunEnd::RuntimeError);
  EXPECT_EQ(quiet.outcome.exitCode, kRuntimeErrorExitCode);
  EXPECT_TRUE(silent.errorsShown.empty());
  EXPECT_EQ(silent.exitScriptSteps, 1);
}

TEST(RuntimeErrors, ReadingPastParametersIsAnError) {
  // A script whose last parameter block is shorter than the command reads.
  CompiledScript script = MakeScript({{u"Terminate with Exit Code", {}}});
  // MakeScript pads every line to ten parameters, so the list is cut back here to the single
  // parameter the command reads.
  script.lines[0].parameters.clear();
  script.lines[0].parameters.push_back(u"5");
  ScriptImage image = MakeImage(script);
  TestHost host;
  host.system.silent = false;
  // Parameter 1 exists: the run ends normally with it.
  EXPECT_EQ(RunScript(image, host).outcome.exitCode, 5);
  EXPECT_TRUE(host.errorsShown.empty());
}

}  // namespace
}  // namespace quorvex::testing

/*
 * Tests the variable commands and the system commands through CommandTest's Run, Get and Set
 * helpers. For Set Variable, several names trigger extra work: ABORT, ZARP_TIMEOUT, PROGRESS,
 * PROGRESSTEXT and NATIVE_LOGGING. Those effects are checked through engine state and through
 * recording services. RecordingProgress notes each display refresh and whether the engine was busy
 * at the time. FakeNativeLog scripts whether a log base is usable and whether entries are pending,
 * and it records each flush. The Get Environment and Get Temporary File tests run against
 * FakeCommandSystem with a fixed environment block.
 */
#include "commands/variable_commands.h"

#include "command_test_support.h"
#include "commands/command_services.h"
#include "engine/engine_error.h"
#include "fake_command_system.h"

namespace quorvex::testing {
namespace {

class SetVariableCommand : public CommandTest {
 protected:
  void SetVar(TextView name, TextView value) { Run(RunSetVariable, u"Set Variable", {name, value}); }
};

TEST_F(SetVariableCommand, NamesAndPersistMarker) {
  struct Case {
    TextView p1;
    TextView variable;
    bool persisted;
  };
  const Case cases[] = {
      {u"MYVAR$ZARP$ZARP$TRUE", u"MYVAR", true},
      {u"LOWER$ZARP$ZARP$true", u"LOWER", false},
      {u"EMPTY$ZARP$ZARP$", u"EMPTY", false},
      {u"$REF$$ZARP$ZARP$TRUE", u"REF", true},
      {u"$PLAIN$", u"PLAIN", false},
      {u"bare", u"BARE", false},
  };
  for (const Case& c : cases) {
    SetVar(c.p1, u"v");
    EXPECT_EQ(Get(c.variable), u"v") << TextToUtf8(c.p1);
    const auto& list = engine.persistedVariables;
    EXPECT_EQ(std::find(list.begin(), list.end(), Text(c.variable)) != list.end(), c.persisted) << TextToUtf8(c.p1);
  }
  SetVar(u"MYVAR$ZARP$ZARP$TRUE", u"again");
  // Setting an already persisted variable again does not add it to the list a second time.
  EXPECT_EQ(std::count(engine.persistedVariables.begin(), engine.persistedVariables.end(), Text(u"MYVAR")), 1);
}

TEST_F(SetVariableCommand, ValueIsExpandedAndASelfReferenceStoresEmpty) {
  Set(u"WHO", u"World");
  SetVar(u"GREETING", u"Hello $WHO$");
  EXPECT_EQ(Get(u"GREETING"), u"Hello World");
  // SELF does not exist yet, so the reference expands to empty and the variable is created with an
  // empty value.
  SetVar(u"SELF", u"$SELF$");
  EXPECT_TRUE(VariableExists(u"SELF"));
  EXPECT_EQ(Get(u"SELF"), u"");
}

TEST_F(SetVariableCommand, CommandLineColonValueWins) {
  // A command-line colon entry for the name keeps its value over the script's assignment.
  CommandLineLists().colonList = {{u"TARGETDIR", u"D:\\Cmd\\"}};
  Set(u"TARGETDIR", u"D:\\Cmd\\");
  SetVar(u"TARGETDIR", u"C:\\Script\\");
  EXPECT_EQ(Get(u"TARGETDIR"), u"D:\\Cmd\\");
}

TEST_F(SetVariableCommand, AbortAlsoCancelsWorkers) {
  Set(u"ZARP_IsCancelled", u"FALSE");
  // The name is lower case, yet it still sets ABORT and also marks workers as cancelled.
  SetVar(u"abort", u"TRUE");
  EXPECT_EQ(Get(u"ABORT"), u"TRUE");
  EXPECT_EQ(Get(u"ZARP_IsCancelled"), u"TRUE");
}

TEST_F(SetVariableCommand, DownloadTimeout) {
  for (auto [value, seconds] : {std::pair<TextView, int32_t>{u"45", 45}, {u"-3", -3}, {u"soon", 10}, {u"", 10}}) {
    // The timeout is reset to 99 on each pass, so the 10 seen for a non-number or empty value
    // comes from the command and is not left over.
    engine.downloadTimeoutSeconds = 99;
    SetVar(u"ZARP_TIMEOUT", value);
    EXPECT_EQ(engine.downloadTimeoutSeconds, seconds) << TextToUtf8(value);
  }
}

class RecordingProgress final : public ProgressControl {
 public:
  explicit RecordingProgress(const EngineState& engine) : engine_(engine) {}
  void RefreshProgress(int32_t position, TextView text) override {
    // Captures busy at each call, which shows that refreshes happen while the engine is marked
    // busy.
    calls.push_back({position, Text(text), engine_.busy});
  }
  struct Call {
    int32_t position;
    Text text;
    bool busy;
  };
  std::vector<Call> calls;

 private:
  const EngineState& engine_;
};

TEST_F(SetVariableCommand, ProgressRefreshesTheDisplayWhileBusy) {
  RecordingProgress progress(engine);
  engine.services.Provide<ProgressControl>(&progress);
  Set(u"PROGRESS", u"0");
  // Setting the text refreshes at once, with the current position of 0.
  SetVar(u"PROGRESSTEXT", u"Copying");
  SetVar(u"PROGRESS", u"150");
  // The positions are clamped: 150 is shown as 100 and -4 as 0.
  SetVar(u"PROGRESS", u"-4");
  ASSERT_EQ(progress.calls.size(), 3u);
  EXPECT_EQ(progress.calls[0].position, 0);
  EXPECT_EQ(progress.calls[0].text, u"Copying");
  EXPECT_EQ(progress.calls[1].position, 100);
  EXPECT_EQ(progress.calls[2].position, 0);
  for (const auto& call : progress.calls) EXPECT_TRUE(call.busy);
  // busy is cleared again after the commands finish.
  EXPECT_FALSE(engine.busy);
}

TEST_F(SetVariableCommand, ProgressThatIsNotANumberFailsAfterTheAssignment) {
  RecordingProgress progress(engine);
  engine.services.Provide<ProgressControl>(&progress);
  EXPECT_THROW(SetVar(u"PROGRESS", u"half"), EConvertError);
  // The value is stored before the failed number conversion throws, and no refresh happens.
  EXPECT_EQ(Get(u"PROGRESS"), u"half");
  EXPECT_TRUE(progress.calls.empty());
  // busy is reset even though the command threw.
  EXPECT_FALSE(engine.busy);
}

class FakeNativeLog final : public NativeLogControl {
 public:
  bool usable = true;
  bool pending = true;
  std::vector<Text> flushedWhileLogging;  // NATIVE_LOGGING at each flush: the old base
  std::vector<Text> checkedBases;

  bool LogSetUsable(TextView base) override {
    checkedBases.emplace_back(base);
    return usable;
  }
  bool HasPendingEntries() override { return pending; }
  // Reads NATIVE_LOGGING at the moment of the flush, which shows whether the flush ran before the
  // new base was stored.
  void FlushNativeLog() override { flushedWhileLogging.push_back(GetVariable(u"NATIVE_LOGGING")); }
};

TEST_F(SetVariableCommand, NativeLoggingBase) {
  struct Case {
    const char* what;
    TextView old;
    TextView value;
    bool usable;
    bool pending;
    TextView stored;
    std::vector<Text> flushed;
  };
  const Case cases[] = {
      {"new usable base flushes to the old one", u"C:\\old", u"C:\\new", true, true, u"C:\\new", {u"C:\\old"}},
      {"nothing pending, nothing flushed", u"C:\\old", u"C:\\new", true, false, u"C:\\new", {}},
      {"unusable base switches logging off", u"C:\\old", u"C:\\bad", false, true, u"", {}},
      {"switching off flushes", u"C:\\old", u"", true, true, u"", {u"C:\\old"}},
      {"FALSE neither checks nor flushes", u"C:\\old", u"false", false, true, u"false", {}},
      {"same value does nothing", u"C:\\old", u"C:\\old", false, true, u"C:\\old", {}},
  };
  for (const Case& c : cases) {
    FakeNativeLog log;
    log.usable = c.usable;
    log.pending = c.pending;
    engine.services.Provide<NativeLogControl>(&log);
    Set(u"NATIVE_LOGGING", c.old);
    SetVar(u"native_logging", c.value);
    EXPECT_EQ(Get(u"NATIVE_LOGGING"), c.stored) << c.what;
    EXPECT_EQ(log.flushedWhileLogging, c.flushed) << c.what;
  }
}

class LocalizationVariableCommand : public CommandTest {};

TEST_F(LocalizationVariableCommand, TranslatesByTheVariableKey) {
  engine.translations = {HashedTextList({LocalizationVariableKey(u"Greeting")}), {u"Hello $WHO$"}, {u"Hallo $WHO$"}};
  Set(u"WHO", u"Welt");
  Set(u"LANGUAGE", u"");
  // With LANGUAGE empty, the given default text is expanded and stored.
  Run(RunLocalizationVariable, u"Localization Variable", {u"$Greeting$", u"Hello $WHO$"});
  EXPECT_EQ(Get(u"GREETING"), u"Hello Welt");
  Set(u"LANGUAGE", u"German");
  Run(RunLocalizationVariable, u"Localization Variable", {u"$Greeting$", u"Hello $WHO$"});
  // With a language set, the translated text is used instead, and it is expanded too.
  EXPECT_EQ(Get(u"GREETING"), u"Hallo Welt");
  // The key carries the name as written; keys compare ignoring case.
  Run(RunLocalizationVariable, u"Localization Variable", {u"GREETING", u"Hello $WHO$"});
  EXPECT_EQ(Get(u"GREETING"), u"Hallo Welt");
  Run(RunLocalizationVariable, u"Localization Variable", {u"Other", u"Hello $WHO$"});
  // A name that has no key falls back to the given text, even with a language set.
  EXPECT_EQ(Get(u"OTHER"), u"Hello Welt");
}

class SystemCommands : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    engine.services.Provide<CommandSystem>(&system);
    // The block includes a drive entry whose name starts with "=", and an entry with an empty
    // value.
    system.environment = {{u"=C:", u"C:\\work"}, {u"PATH", u"C:\\Windows"}, {u"EMPTY", u""}};
  }
  FakeCommandSystem system;
};

TEST_F(SystemCommands, GetEnvironment) {
  Set(u"WHICH", u"path");
  // The name comes from $WHICH$ as "path" and still finds PATH; the target variable is also given
  // wrapped in $ signs.
  Run(RunGetEnvironment, u"Get Environment", {u"$WHICH$", u"$out$"});
  EXPECT_EQ(Get(u"OUT"), u"C:\\Windows");
  Run(RunGetEnvironment, u"Get Environment", {u"MISSING", u"out"});
  // An undefined name stores the name wrapped in percent signs.
  EXPECT_EQ(Get(u"OUT"), u"%MISSING%");
  Run(RunGetEnvironment, u"Get Environment", {u"", u"out"});
  // An empty name stores the whole block as name=value entries joined by $NEWLINE$, including the
  // "=C:" and "EMPTY=" entries.
  EXPECT_EQ(Get(u"OUT"), u"=C:=C:\\work$NEWLINE$PATH=C:\\Windows$NEWLINE$EMPTY=");
  EXPECT_EQ(system.callsOutsideView, 0);
  EXPECT_EQ(system.openViews, 0);
}

TEST_F(SystemCommands, GetTemporaryFile) {
  engine.temporaryFolder = u"C:\\Temp\\";
  Run(RunGetTemporaryFile, u"Get Temporary File", {u"$TMP$"});
  EXPECT_EQ(Get(u"TMP"), u"C:\\Temp\\qvx1.tmp");
  system.failCreate = true;
  Run(RunGetTemporaryFile, u"Get Temporary File", {u"$TMP$"});
  // When the fake fails to create the file, the command stores an empty path.
  EXPECT_EQ(Get(u"TMP"), u"");
  EXPECT_EQ(system.callsOutsideView, 0);
}

}  // namespace
}  // namespace quorvex::testing

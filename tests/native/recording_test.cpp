// Installation commands recorded as action records: for every command, each
// field of its parameter block in the form its table gives (raw, expanded,
// path-expanded, translated as the n-th translatable parameter), its weight
// and its installer properties; then the rules around them (roots, flags,
// headers, delayed and immediate mode, media, pins).
#include <functional>

#include "native/installer_recording.h"
#include "native/parameter_block.h"
#include "recording_support.h"

namespace quorvex::testing {
namespace {

// Parameter n as written: a variable reference and a doubled backslash, so
// that each preparation leaves its own trace.
Text Param(int n) { return u"p" + IntToText(n) + u"$V$\\\\x"; }
Text Expanded(int n) { return u"p" + IntToText(n) + u"val\\\\x"; }
Text PathForm(int n) { return u"p" + IntToText(n) + u"val\\x"; }
// Translation o of a line: the texts the translated list holds.
Text Translation(int offset) { return u"T" + IntToText(offset) + u"~"; }

using Expect = std::function<Text(bool translated)>;
Expect R(int n) { return [n](bool) { return Param(n); }; }
Expect E(int n) { return [n](bool) { return Expanded(n); }; }
Expect P(int n) { return [n](bool) { return PathForm(n); }; }
// Translated as the offset-th translatable parameter when a language is
// active; expanded otherwise.
Expect L(int n, int offset) {
  return [n, offset](bool translated) { return translated ? Translation(offset) : Expanded(n); };
}
// The same, path-expanded.
Expect PL(int n, int offset) {
  return [n, offset](bool translated) { return translated ? Translation(offset) : PathForm(n); };
}
Expect Text_(TextView text) { return [t = Text(text)](bool) { return t; }; }
Expect Header() { return Text_(HeaderOf(0)); }

struct CommandCase {
  TextView command;
  std::vector<int> translatable;  // the parameters translated, by offset
  std::vector<Expect> block;
  uint64_t weight;
  std::vector<Expect> installer;  // "P" + header + "_1", "_2", ...
};

std::vector<CommandCase> Cases() {
  const Expect iniFile = [](bool) { return PathForm(1) + u"\\" + Expanded(2); };
  // "~" separates no dependencies here: it is carried as "$NULL$".
  const Expect dependencies = [](bool translated) { return translated ? Text(u"T5$NULL$") : Expanded(10); };
  const Expect dependenciesPath = [](bool translated) { return translated ? Text(u"T5$NULL$") : PathForm(10); };
  const Expect failureCommand = [](bool translated) {
    return u"\"" + (translated ? Translation(3) : Expanded(10)) + u"\" " + (translated ? Translation(4) : Expanded(11));
  };
  const auto same = [](const std::vector<Expect>& fields, std::vector<size_t> indexes) {
    std::vector<Expect> picked;
    for (size_t i : indexes) picked.push_back(fields[i]);
    return picked;
  };
  const std::vector<Expect> fileType = {PL(1, 1), P(2), PL(3, 2), P(4), P(5), R(6), R(7)};
  const std::vector<Expect> service = {Header(), L(4, 1), L(5, 2), L(6, 3), L(9, 4), dependencies,
                                       P(2),     R(7),    R(8),    R(11),   R(12),   E(13), E(14), E(15)};
  return {
      {u"Write Registry", {}, {Text_(u"FALSE"), R(2), P(3), P(4), P(5), R(7)}, 512, {P(3), P(4), P(5)}},
      {u"Create Folder", {}, {P(1)}, 1024, {P(1)}},
      {u"Delete Files", {}, {P(1), E(2)}, 102400, {P(1)}},
      {u"Copy/Move Local Files", {}, {P(1), E(2), P(3), R(5), Text_(u"FALSE"), P(4)}, 4096, {P(1), P(3)}},
      {u"Edit INI File", {}, {iniFile, E(4), E(5), E(6), E(3)}, 10240, {P(1), P(4), P(5), P(6)}},
      {u"Set Environment", {}, {E(1), E(2), R(3), R(4), R(5), R(6)}, 1024, {P(2)}},
      {u"Create Shortcut", {2, 4}, {L(2, 1), L(4, 2), P(3), P(1), P(5), P(6), P(7), R(8), R(9)}, 10240,
       {P(3), P(1), P(5), P(6)}},
      {u"Advertised Shortcut", {2, 4}, {}, 0, {P(3), P(1), P(5), P(6)}},
      {u"Create File Type", {1, 3}, fileType, 5120, same(fileType, {0, 1, 2, 3, 4})},
      {u"Install Files", {}, {Header(), P(3), R(4), R(5), R(6), R(7), R(9), R(10), R(11), R(12)}, 0, {P(3)}},
      {u"Install Assembly", {}, {Header(), P(3), R(2)}, 0, {P(3)}},
      {u"Install Service", {4, 5, 6, 9, 10}, service, 0,
       {P(2), PL(4, 1), PL(5, 2), PL(9, 4), dependenciesPath, P(13), P(14), P(15), PL(6, 3)}},
      {u"Control Service", {1}, {L(1, 1), P(2), R(3), R(5), R(4)}, 2097152, {P(1), P(2)}},
      {u"Configure Service", {1}, {L(1, 1), R(5), R(6), R(7), P(8)}, 10240, {P(1)}},
      {u"Configure Service Failure", {1, 9, 10, 11}, {L(1, 1), L(9, 2), failureCommand, R(5), R(6)}, 25600, {}},
      {u"Create ODBC DSN", {}, {E(1), E(2), R(3), E(4)}, 5120, {}},
      {u"Install ODBC Driver", {}, {Header(), E(1), P(4), E(6)}, 0, {P(4)}},
  };
}

std::vector<Text> Resolve(const std::vector<Expect>& fields, bool translated) {
  std::vector<Text> texts;
  for (const Expect& field : fields) texts.push_back(field(translated));
  return texts;
}

class CommandTables : public RecordingTest {
 protected:
  ScriptImage ImageFor(const CommandCase& c) {
    std::vector<Text> parameters;
    for (int n = 1; n <= 15; ++n) parameters.push_back(Param(n));
    return ImageOf({{Text(c.command), parameters}});
  }

  // Translations of the line's translatable parameters, in offset order.
  void ActivateLanguage(const ScriptImage& image, const CommandCase& c) {
    SetVariable(u"LANGUAGE", u"German", u"Test");
    std::vector<Text> keys{image.LineKeys[0]};
    engine.translations.originals.clear();
    engine.translations.translated.clear();
    for (size_t offset = 1; offset <= c.translatable.size(); ++offset) {
      if (offset > 1) keys.push_back(u"{other}" + IntToText(static_cast<int64_t>(offset)));
      engine.translations.originals.push_back(Param(c.translatable[offset - 1]));
      engine.translations.translated.push_back(Translation(static_cast<int>(offset)));
    }
    engine.translations.keys = HashedTextList(keys);
  }
};

TEST_F(CommandTables, EveryCommandRecordsItsBlockAndWeight) {
  for (const bool translated : {false, true}) {
    for (const CommandCase& c : Cases()) {
      SCOPED_TRACE(TextToUtf8(c.command) + (translated ? " (translated)" : ""));
      ActionPlan().Clear();
      const ScriptImage image = ImageFor(c);
      if (translated) ActivateLanguage(image, c);
      engine.bitnessView.mode = BitnessMode::X64;
      Record(image);
      ASSERT_EQ(ActionPlan().Records().size(), 1u);
      const ActionRecord& record = ActionPlan().Records()[0];
      EXPECT_EQ(record.command, c.command);
      EXPECT_EQ(record.lineIndex, 0u);
      EXPECT_EQ(record.bitness, BitnessMode::X64);
      EXPECT_EQ(record.Fields(), Resolve(c.block, translated));
      EXPECT_EQ(ActionPlan().PlannedWeight(), c.weight);
      SetVariable(u"LANGUAGE", u"", u"Test");
    }
  }
}

TEST_F(CommandTables, EveryCommandPassesItsPropertiesToTheInstaller) {
  SetVariable(u"NATIVE_ENGINE", u"FALSE", u"Test");
  for (const bool translated : {false, true}) {
    for (const CommandCase& c : Cases()) {
      if (c.command == u"Configure Service Failure") continue;  // a native action under both engines
      SCOPED_TRACE(TextToUtf8(c.command) + (translated ? " (translated)" : ""));
      InstallerPropertyLists().Clear();
      const ScriptImage image = ImageFor(c);
      if (translated) ActivateLanguage(image, c);
      runner.actionStates = {u"FALSE"};
      Record(image);
      std::vector<TInstallerPropertyLists::PropertyTableEntry> expected{{u"A" + HeaderOf(0), u"TRUE"}};
      const std::vector<Text> values = Resolve(c.installer, translated);
      for (size_t i = 0; i < values.size(); ++i) {
        expected.push_back({u"P" + HeaderOf(0) + u"_" + IntToText(static_cast<int64_t>(i) + 1), values[i]});
      }
      EXPECT_EQ(InstallerPropertyLists().PropertyTable(), expected);
      EXPECT_EQ(InstallerPropertyLists().PropertyList().size(), 2 * expected.size());
      EXPECT_EQ(runner.actionStates[0], u"TRUE");
      EXPECT_TRUE(ActionPlan().Records().empty());
      SetVariable(u"LANGUAGE", u"", u"Test");
    }
  }
}

// ---- The rules around the tables -----------------------------------------

TEST_F(RecordingTest, WriteRegistryRootsAndTypes) {
  struct Case {
    TextView allUsers;
    std::vector<Text> parameters;  // 1 to 7
    std::vector<Text> expected;
  };
  const Case cases[] = {
      {u"TRUE", {u"10", u"4", u"Software\\A", u"N", u"d", u"TRUE", u"FALSE"},
       {u"TRUE", u"2", u"Software\\A", u"N", u"d", u"STRING"}},
      {u"-1", {u"0", u"4|COMPUTER", u"K", u"N", u"5", u"FALSE", u"TRUE"}, {u"FALSE", u"2|COMPUTER", u"K", u"N", u"5", u"INTEGER"}},
      {u"FALSE", {u"0", u"4", u"K", u"N", u"d", u"FALSE", u"BINARY"}, {u"FALSE", u"1", u"K", u"N", u"d", u"BINARY"}},
      {u"TRUE", {u"0", u"3|COMPUTER", u"K", u"N", u"d", u"FALSE", u"FALSE"}, {u"FALSE", u"3|COMPUTER", u"K", u"N", u"d", u"FALSE"}},
      // A doubled backslash collapses inside a path, except at its very start.
      {u"FALSE", {u"0", u"2", u"\\\\Software\\\\A", u"N\\\\x", u"C:\\\\d", u"TRUE", u"FALSE"},
       {u"FALSE", u"2", u"\\\\Software\\A", u"N\\x", u"C:\\d", u"STRING"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.parameters[1] + u" " + c.parameters[2]));
    SetVariable(u"ALLUSERS", c.allUsers, u"Test");
    EXPECT_EQ(RecordOne(u"Write Registry", c.parameters).Fields(), c.expected);
  }
}

TEST_F(RecordingTest, FieldsWithTheirOwnRules) {
  EXPECT_EQ(RecordOne(u"Copy/Move Local Files", {u"C:\\S", u"*.txt", u"C:\\T", u"", u"TRUE", u"x|TRUE"}).Fields()[4],
            u"TRUE");
  EXPECT_EQ(sizes.asked.back(), u"C:\\S|*.txt|recursive");
  // The program of a failure action: "[~]" clears it, empty leaves it.
  for (const TextView program : {u"[~]", u""}) {
    std::vector<Text> parameters(11);
    parameters[0] = u"Svc";
    parameters[9] = Text(program);
    parameters[10] = u"/restart";
    EXPECT_EQ(RecordOne(u"Configure Service Failure", parameters).Fields()[2], program);
  }
  // ODBC attributes name variables in brackets.
  EXPECT_EQ(RecordOne(u"Create ODBC DSN", {u"Src", u"Drv", u"TRUE", u"DBQ=[V]$NEWLINE$UID=x"}).Fields()[3],
            u"DBQ=val$NEWLINE$UID=x");
  // The exact comma text: items with blanks or commas quoted.
  EXPECT_EQ(RecordOne(u"Delete Files", {u"C:\\Program Files\\App", u"a,b.*"}).parameterBlock,
            u"\"C:\\Program Files\\App\",\"a,b.*\"");
}

TEST_F(RecordingTest, RecordingTwiceRecordsTwice) {
  const ScriptImage image = ImageOf({{u"Create Folder", {u"C:\\A"}}, {u"Create Folder", {u"C:\\A"}}});
  Record(image, 0);
  Record(image, 1);
  ASSERT_EQ(ActionPlan().Records().size(), 2u);
  EXPECT_EQ(ActionPlan().Records()[1].lineIndex, 1u);
  EXPECT_EQ(ActionPlan().PlannedWeight(), 2048u);
  EXPECT_EQ(ActionPlan().Lines(), (std::vector<Text>{u"Create Folder", u"0", u"C:\\A", u"Win32", u"Create Folder",
                                                     u"1", u"C:\\A", u"Win32"}));
}

// A file command weighs the bytes of its own payload files in the source
// folder, so that a delayed run's bar ends with its last file.
TEST_F(RecordingTest, AFileCommandWeighsItsPayloadFiles) {
  ScriptImage image = ImageOf({{u"Install Files", {u"*", u"", u"C:\\T"}}});
  image.PayloadFileTable = {HeaderOf(0), u"NEWHEADER", u"core\\a.txt", u"", u"core\\sub\\b.txt", u"",
                            u"A099", u"NEWHEADER", u"other.txt", u""};
  SetVariable(u"DATADIR", u"C:\\Src", u"Test");
  Record(image);
  EXPECT_EQ(ActionPlan().PlannedWeight(), 2 * sizes.size);
  EXPECT_EQ(sizes.asked, (std::vector<Text>{u"C:\\Src\\core|a.txt|flat", u"C:\\Src\\core\\sub|b.txt|flat"}));
}

// A file command finds its files by its header, under either engine; a
// build without one is broken and must not install nothing in silence.
TEST_F(RecordingTest, AFileCommandWithoutAHeaderFails) {
  for (const TextView engineSetting : {u"TRUE", u"FALSE"}) {
    SetVariable(u"NATIVE_ENGINE", engineSetting, u"Test");
    const ScriptImage image = ImageOf({{u"Install Files", {u"*", u"", u"C:\\T"}, u"", false}});
    try {
      Record(image);
      ADD_FAILURE() << "no error";
    } catch (const EEngineError& error) {
      EXPECT_STREQ(error.what(), "Unable to obtain command headers. Please rebuild your project.");
    }
  }
  EXPECT_TRUE(ActionPlan().Records().empty());
  // Under the native engine the other commands need none.
  SetVariable(u"NATIVE_ENGINE", u"TRUE", u"Test");
  Record(ImageOf({{u"Create Folder", {u"C:\\A"}, u"", false}}));
  EXPECT_EQ(ActionPlan().Records().size(), 1u);
}

TEST_F(RecordingTest, ImmediateModeRunsTheRecordAtOnce) {
  SetVariable(u"DELAYUNTIL_APPLYCHANGES", u"FALSE", u"Test");
  engine.bitnessView.mode = BitnessMode::IA64;
  Record(ImageOf({{u"Install Files", {u"*", u"", u"C:\\T"}}}));
  EXPECT_EQ(apply.calls, (std::vector<Text>{u"locate sources", u"run Install Files"}));
  ASSERT_EQ(apply.ran.size(), 1u);
  EXPECT_EQ(apply.ran[0].Fields()[0], HeaderOf(0));
  EXPECT_EQ(apply.ran[0].bitness, BitnessMode::IA64);
  EXPECT_TRUE(ActionPlan().Records().empty());
  EXPECT_EQ(ActionPlan().PlannedWeight(), 0u);
  EXPECT_FALSE(runner.endRequested);
}

// Sources that cannot be found end the script at once; an action that
// fails (was cancelled) ends it after the rollback, when one is enabled.
TEST_F(RecordingTest, AnImmediateFailureEndsTheScript) {
  SetVariable(u"DELAYUNTIL_APPLYCHANGES", u"FALSE", u"Test");
  struct Case {
    bool sourcesFound, runSucceeds, rollbackEnabled;
    std::vector<Text> calls;
  };
  const Case cases[] = {
      {false, true, true, {u"locate sources"}},
      {true, false, true, {u"locate sources", u"run Install Files", u"rollback"}},
      {true, false, false, {u"locate sources", u"run Install Files"}},
  };
  for (const Case& c : cases) {
    apply = FakeApply{};
    apply.sourcesFound = c.sourcesFound;
    apply.runSucceeds = c.runSucceeds;
    apply.rollbackEnabled = c.rollbackEnabled;
    runner.endRequested = false;
    Record(ImageOf({{u"Install Files", {u"*", u"", u"C:\\T"}}}));
    EXPECT_EQ(apply.calls, c.calls);
    EXPECT_TRUE(runner.endRequested);
  }
  // Only the file commands need the sources.
  apply = FakeApply{};
  Record(ImageOf({{u"Create Folder", {u"C:\\A"}}}));
  EXPECT_EQ(apply.calls, std::vector<Text>{u"run Create Folder"});
}

TEST_F(RecordingTest, WithoutTheApplyThreadImmediateModeIsAnError) {
  SetVariable(u"DELAYUNTIL_APPLYCHANGES", u"FALSE", u"Test");
  engine.services.Provide<NativeApply>(nullptr);
  EXPECT_THROW(Record(ImageOf({{u"Create Folder", {u"C:\\A"}}})), EEngineError);
}

// In setup kind 2 the media block of a file command's line is fetched
// before it is recorded, unless the run has been cancelled already.
TEST_F(RecordingTest, MediaBlocksAreFetchedInSetupKindTwo) {
  Record(ImageOf({{u"Install Files", {u"*", u"", u"C:\\T"}, u"WEB1\\"}}, 2));
  Record(ImageOf({{u"Install Files", {u"*", u"", u"C:\\T"}, u""}}, 2));
  Record(ImageOf({{u"Install Files", {u"*", u"", u"C:\\T"}, u"WEB1\\"}}, 1));
  Record(ImageOf({{u"Create Folder", {u"C:\\A"}, u"WEB1\\"}}, 2));
  SetVariable(u"ABORTEDONERROR", u"TRUE", u"Test");
  Record(ImageOf({{u"Install Files", {u"*", u"", u"C:\\T"}, u"WEB2\\"}}, 2));
  EXPECT_EQ(media.acquired, std::vector<Text>{u"WEB1\\"});
  EXPECT_EQ(ActionPlan().Records().size(), 5u);
}

TEST_F(RecordingTest, SomeCommandsKeepToOneEngine) {
  // "Advertised File Type" is the installer's alone.
  Record(ImageOf({{u"Advertised File Type", {u"App.Doc", u"", u"Document"}}}));
  EXPECT_TRUE(ActionPlan().Records().empty());
  // "Configure Service Failure" is a native action under the installer too,
  // with no property of its own.
  SetVariable(u"NATIVE_ENGINE", u"FALSE", u"Test");
  Record(ImageOf({{u"Configure Service Failure", {u"Svc"}}}));
  ASSERT_EQ(ActionPlan().Records().size(), 1u);
  EXPECT_TRUE(InstallerPropertyLists().PropertyTable().empty());
}

TEST_F(RecordingTest, ShortcutsRegisterTheirPins) {
  const std::vector<Text> parameters = {u"C:\\App\\app.exe|TRUE", u"App $V$",      u"C:\\Menu|TRUE",
                                        u"",                     u"",             u"C:\\App|TRUE",
                                        u"C:\\App\\app.ico|TRUE", u"0|5",          u"1|MAX"};
  RecordOne(u"Create Shortcut", parameters);
  const Text link = u"C:\\Menu\\App val.lnk";
  const TPinLists& pins = PinLists();
  EXPECT_EQ(pins.taskbar, std::vector<Text>{link});
  EXPECT_EQ(pins.startMenu, std::vector<Text>{link});
  EXPECT_EQ(pins.workingFolderFlag, std::vector<Text>{link});
  EXPECT_EQ(pins.iconIndexValue, std::vector<Text>{link + u"|5"});
  EXPECT_EQ(pins.iconFileFlag, std::vector<Text>{link});
  EXPECT_EQ(pins.shortcuts, std::vector<Text>{link + u"|MAX|C:\\App\\app.exe"});

  // No flags, no pins; where the system cannot pin, the icon lists stay empty.
  PinLists().Clear();
  PinLists().pinningSupported = false;
  RecordOne(u"Create Shortcut", {u"C:\\a.exe|FALSE", u"A", u"C:\\Menu\\", u"", u"", u"", u"|TRUE", u"|5", u""});
  EXPECT_TRUE(pins.taskbar.empty() && pins.startMenu.empty() && pins.iconIndexValue.empty() &&
              pins.iconFileFlag.empty() && pins.shortcuts.empty());
  PinLists().pinningSupported = true;
}

TEST_F(RecordingTest, InstallerShortcutAndFileTypeTexts) {
  SetVariable(u"NATIVE_ENGINE", u"FALSE", u"Test");
  const ScriptImage image = ImageOf({{u"Create Shortcut", {u"C:\\a.exe", u"My Application", u"C:\\Menu", u"Starts it"}},
                                     {u"Advertised Shortcut", {u"C:\\a.exe", u"Ab Cd Ef", u"C:\\Menu", u""}},
                                     {u"Advertised File Type", {u"App.Doc$V$", u"", u"Doc $V$"}}});
  for (size_t line = 0; line < 3; ++line) Record(image, line);
  auto& lists = InstallerPropertyLists();
  EXPECT_EQ(lists.ShortcutTranslations(),
            (std::vector<InstallerTextTriple>{{u"P" + HeaderOf(0) + u"_1", u"My App~1|My Application", u"Starts it"},
                                              {u"P" + HeaderOf(1) + u"_1", u"Ab Cd~1|Ab Cd Ef", u""}}));
  EXPECT_EQ(lists.FileTypeTranslations(),
            (std::vector<InstallerTextTriple>{{u"App.Doc$V$", u"App.Docval", u"Doc val"}}));
  // "Advertised File Type" switches its part of the package on and passes nothing else.
  EXPECT_EQ(lists.PropertyTable().back(), (TInstallerPropertyLists::PropertyTableEntry{u"A" + HeaderOf(2), u"TRUE"}));
}

// "Write Registry" passes a key, value name or data only when the script
// computes it.
TEST_F(RecordingTest, InstallerRegistryPropertiesOnlyForComputedValues) {
  SetVariable(u"NATIVE_ENGINE", u"FALSE", u"Test");
  Record(ImageOf({{u"Write Registry", {u"0", u"1", u"Software\\A", u"$V$", u"plain", u"TRUE"}}}));
  EXPECT_EQ(InstallerPropertyLists().PropertyTable(),
            (std::vector<TInstallerPropertyLists::PropertyTableEntry>{{u"A" + HeaderOf(0), u"TRUE"},
                                                                      {u"P" + HeaderOf(0) + u"_2", u"val"}}));
}

TEST(InstallerPropertyLists, KeepLineBreaksAsMarkersAndTheSweepSetsTheTableOnly) {
  TInstallerPropertyLists lists;
  lists.RecordProperty(u"PA_1", u"two\r\nlines");
  lists.SetInstallerProperty(u"A0001", u"FALSE");
  EXPECT_EQ(lists.PropertyTable(), (std::vector<TInstallerPropertyLists::PropertyTableEntry>{
                                       {u"PA_1", u"two$NEWLINE$lines"}, {u"A0001", u"FALSE"}}));
  EXPECT_EQ(lists.PropertyList(), (std::vector<Text>{u"PA_1", u"two$NEWLINE$lines"}));
}

}  // namespace
}  // namespace quorvex::testing

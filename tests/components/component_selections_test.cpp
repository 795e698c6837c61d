// Loading and saving selections: what a saved selection brings back, how
// merging and old data differ, the cached setup read in place of a missing
// file, the update of an existing file, and what a file may not set.
#include "components/component_selections.h"

#include <gtest/gtest.h>

#include "commands/bitness_commands.h"
#include "components/component_commands.h"
#include "components/selection_file.h"
#include "engine/variables.h"
#include "memory_component_system.h"
#include "tests/commands/command_test_support.h"
#include "tests/commands/fake_command_system.h"

namespace quorvex::testing {
namespace {

using Texts = std::vector<Text>;
// The default path in the in-memory system. Its folder C:\Sel is also where a cached setup is
// looked for.
constexpr TextView kFile = u"C:\\Sel\\setup.dat";

// Variables are process-wide, so ClearAll runs on both sides of each test. This keeps one test's
// variables from meeting another's expectations.
class Selections : public ::testing::Test {
 protected:
  void SetUp() override { ClearAll(); }
  void TearDown() override {
    ClearAll();
    // The command-line lists are global as well and are restored after each test.
    CommandLineLists() = TCommandLineLists();
  }

  static void Set(TextView name, TextView value) { SetVariable(name, value, u"Test"); }

  // One component for each kind of entry: the predefined component, TRUE and FALSE states, a size,
  // a deleted one, a hidden one and a fixed one.
  static ComponentModel SampleModel() {
    ComponentModel model;
    model.DefineComponent(kPredefinedComponent, u"", true);
    model.DefineComponent(u"Tools", u"All tools", true);
    model.DefineComponent(u"Tools\\Extras", u"", false);
    model.DefineComponent(u"Docs", u"", true);
    model.SetComponentSpace(u"Tools", 4096);
    model.DeleteComponent(u"Docs");
    model.SetComponentVisibility(u"Tools\\Extras", false);
    model.SetComponentChoice(u"Tools", false);
    return model;
  }

  // The selection of a run: its variables, one persisted variable and the
  // bitness mode.
  void SetUpRun() {
    Set(u"TARGETDIR", u"C:\\Program Files\\App\\");
    Set(u"ALLUSERS", u"TRUE");
    Set(u"STARTMENU", u"App");
    // ENGINECACHE goes into the fourth folder line and is not restored as a variable.
    Set(u"ENGINECACHE", u"C:\\ProgramData\\Cache\\{REV}\\");
    Set(u"GUEST", u"Ada$NEWLINE$Lovelace");
    Set(u"OVERRIDECACHE", u"D:\\Cache\\");
    Set(u"NATIVE_ENGINE", u"TRUE");
    // GUEST is persisted, so it is saved as a name-value pair alongside the bitness mode and the
    // two engine entries.
    engine.persistedVariables = {u"GUEST"};
    engine.bitnessView.mode = BitnessMode::X64;
    // The key is the upper-case form of ENGINECACHE, yet the saved line still gets the short name.
    system.shortNames[u"C:\\PROGRAMDATA\\CACHE\\{REV}\\"] = u"C:\\PROGRA~2\\Cache\\{REV}\\";
  }

  SelectionFile Written(TextView file = kFile) {
    // Parses whatever was written, failing the test when no file exists or it does not parse. In
    // that case an empty SelectionFile is returned.
    const std::string* bytes = system.Find(file);
    EXPECT_NE(bytes, nullptr);
    SelectionFileParse parse = ParseSelectionFile(bytes ? *bytes : std::string());
    EXPECT_TRUE(parse.file);
    return parse.file ? *parse.file : SelectionFile{};
  }

  // Writes a hand-built SelectionFile in the file format, so load tests can set each list
  // directly.
  void WriteFile(TextView path, const SelectionFile& file) { system.WriteFile(path, ComposeSelectionFile(file)); }

  EngineState engine;
  MemoryComponentSystem system;
};

TEST_F(Selections, ASavedSelectionComesBackWhole) {
  const ComponentModel saved = SampleModel();
  SetUpRun();
  // Full writes everything, the cache line included.
  ASSERT_EQ(SaveSelections(saved, engine, system, kFile, SelectionSaveMode::Full).outcome,
            SelectionSaveOutcome::Written);
  // The fourth folder line holds ENGINECACHE in the short form from the table.
  EXPECT_EQ(Written().folderLines[3], u"C:\\PROGRA~2\\Cache\\{REV}\\");

  // Variables are cleared, so the load itself must bring them back from the file.
  ClearAll();
  EngineState later;
  ComponentModel model;
  // Replace drops this stale component in favour of the file's names.
  model.DefineComponent(u"Stale", u"", true);
  const SelectionLoad load = LoadSelections(model, later, system, kFile, SelectionLoadMode::Replace);
  EXPECT_EQ(load.outcome, SelectionLoadOutcome::Loaded);
  EXPECT_TRUE(load.refusedNames.empty());
  EXPECT_EQ(model.names, saved.names);
  EXPECT_EQ(model.states, saved.states);
  EXPECT_EQ(model.deleted, saved.deleted);
  EXPECT_EQ(model.hidden, saved.hidden);
  EXPECT_EQ(model.fixed, saved.fixed);
  EXPECT_EQ(model.sizes, saved.sizes);
  EXPECT_EQ(GetVariable(u"TARGETDIR"), u"C:\\Program Files\\App\\");
  EXPECT_EQ(GetVariable(u"ALLUSERS"), u"TRUE");
  EXPECT_EQ(GetVariable(u"STARTMENU"), u"App");
  // The cache folder was written to the file but does not come back as a variable.
  EXPECT_FALSE(VariableExists(u"ENGINECACHE"));
  EXPECT_EQ(GetVariable(u"GUEST"), u"Ada$NEWLINE$Lovelace");
  // The persisted list and the bitness mode come back with the variables.
  EXPECT_EQ(later.persistedVariables, Texts{u"GUEST"});
  EXPECT_EQ(later.bitnessView.mode, BitnessMode::X64);
  EXPECT_EQ(GetVariable(u"OVERRIDECACHE"), u"D:\\Cache\\");
  EXPECT_EQ(GetVariable(u"NATIVE_ENGINE"), u"TRUE");
}

TEST_F(Selections, TheCacheLineIsEmptyForAScriptsFileAndLongWithoutAShortName) {
  SetUpRun();
  // This save variant leaves the fourth folder line empty.
  SaveSelections(SampleModel(), engine, system, kFile, SelectionSaveMode::FullWithoutCacheLine);
  EXPECT_EQ(Written().folderLines, (Texts{u"C:\\Program Files\\App\\", u"TRUE", u"App", u""}));
  system.shortNames.clear();
  SaveSelections(SampleModel(), engine, system, kFile, SelectionSaveMode::Full);
  // With no short name known, the long path is written.
  EXPECT_EQ(Written().folderLines[3], u"C:\\ProgramData\\Cache\\{REV}\\");
}

TEST_F(Selections, MergingSetsTheStatesOfKnownComponentsOnly) {
  SelectionFile file;
  file.names = {u"tools", u"New", u"Docs"};
  // There are two states for three names, so Docs has no state in the file.
  file.states = {u"FALSE", u"TRUE"};
  file.deleted = {u"Docs"};
  file.hidden = {u"New"};
  file.sizes = {u"Tools", u"1"};
  WriteFile(kFile, file);
  ComponentModel model = SampleModel();
  // The model's deleted list is cleared, so it shows whether the file's list is taken.
  model.deleted.clear();
  const ComponentModel before = model;
  ASSERT_EQ(LoadSelections(model, engine, system, kFile, SelectionLoadMode::Merge).outcome,
            SelectionLoadOutcome::Loaded);
  // Merge keeps the model's names, and New is not added.
  EXPECT_EQ(model.names, before.names);
  // tools matches Tools without regard to case and sets it to FALSE.
  EXPECT_FALSE(model.IsComponentSelected(u"Tools"));
  EXPECT_EQ(model.StateAt(model.IndexOf(u"Docs")), u"TRUE");  // no state in the file: kept
  // The file's deleted, hidden and fixed lists replace the model's, even when they name New, which
  // the model lacks. Fixed therefore becomes empty.
  EXPECT_EQ(model.deleted, Texts{u"Docs"});
  EXPECT_EQ(model.hidden, Texts{u"New"});
  EXPECT_TRUE(model.fixed.empty());
  // Sizes are not taken from the file when merging.
  EXPECT_EQ(model.sizes, before.sizes);
}

// Replacing keeps states parallel to names; old data keeps the sizes.
TEST_F(Selections, ReplacingAndOldData) {
  SelectionFile file;
  file.names = {u"A", u"B"};
  file.states = {u"TRUE"};
  file.sizes = {u"A", u"10"};
  WriteFile(kFile, file);
  for (const SelectionLoadMode mode : {SelectionLoadMode::Replace, SelectionLoadMode::OldData}) {
    ComponentModel model = SampleModel();
    LoadSelections(model, engine, system, kFile, mode);
    EXPECT_EQ(model.names, (Texts{u"A", u"B"}));
    // B has no state in the file and gets an empty one, so names and states stay the same length.
    EXPECT_EQ(model.states, (Texts{u"TRUE", u""}));
    // Lists the file leaves empty are emptied in the model too.
    EXPECT_TRUE(model.deleted.empty() && model.hidden.empty() && model.fixed.empty());
    // Only OldData keeps the model's sizes. Replace takes the file's sizes.
    EXPECT_EQ(model.sizes, mode == SelectionLoadMode::OldData ? SampleModel().sizes : file.sizes);
  }
}

TEST_F(Selections, AMissingFileIsLookedForAmongACachedSetup) {
  SelectionFile cached;
  cached.names = {u"FromCache"};
  // other.dat has only other.exe beside it, while app.dat has an .exe, a .res and a .par. The
  // search returns app.dat.
  for (const TextView name : {u"C:\\Sel\\qvx.lib", u"C:\\Sel\\other.dat", u"C:\\Sel\\app.dat", u"C:\\Sel\\app.exe",
                              u"C:\\Sel\\app.res", u"C:\\Sel\\app.par", u"C:\\Sel\\other.exe"}) {
    system.WriteFile(name, "");
  }
  WriteFile(u"C:\\Sel\\app.dat", cached);
  EXPECT_EQ(FindCachedSetup(system, u"C:\\Sel"), u"C:\\Sel\\app.dat");

  ComponentModel model = SampleModel();
  // Merge does not fall back to the cached setup, so a missing file changes nothing.
  EXPECT_EQ(LoadSelections(model, engine, system, kFile, SelectionLoadMode::Merge).outcome,
            SelectionLoadOutcome::NoFile);
  EXPECT_EQ(model.names, SampleModel().names);
  // Replace does fall back, and it reports the file it actually read.
  const SelectionLoad load = LoadSelections(model, engine, system, kFile, SelectionLoadMode::Replace);
  EXPECT_EQ(load.file, u"C:\\Sel\\app.dat");
  EXPECT_EQ(model.names, Texts{u"FromCache"});

  system.files.erase(system.files.begin());  // qvx.lib
  // Without qvx.lib in the folder, no cached setup is found.
  EXPECT_EQ(FindCachedSetup(system, u"C:\\Sel\\"), u"");
  model = SampleModel();
  EXPECT_EQ(LoadSelections(model, engine, system, kFile, SelectionLoadMode::Replace).outcome,
            SelectionLoadOutcome::NoFile);
  // With no file and no cached setup, even Replace leaves the model as it was.
  EXPECT_EQ(model.names, SampleModel().names);
}

// A file from a folder other users can write must not steer the engine:
// reserved and engine-state names are refused, the entries after the
// bitness mode count under their own names only, and the mode must be one of
// the three.
TEST_F(Selections, AFileCannotSetReservedOrEngineStateVariables) {
  // The mixed case shows the checks ignore case. Each name is set to original first, so any change
  // would show.
  const Texts protectedNames = {u"ZARP_IsCancelled", u"zarp_thFinished", u"PRODUCTCODE", u"RevisionCode",
                                u"OVERRIDECACHE",   u"NATIVE_LOGGING",  u"Silent"};
  for (const Text& name : protectedNames) Set(name, u"original");
  Set(u"NATIVE_ENGINE", u"FALSE");
  SelectionFile file;
  file.folderLines = {u"C:\\T\\", u"TRUE", u"Menu", u""};
  for (const Text& name : protectedNames) file.pairs.emplace_back(name, u"crafted");
  // A pair with no name is refused as well.
  file.pairs.emplace_back(u"", u"nameless");
  file.pairs.emplace_back(u"GUEST", u"Ada");
  // x86 is not one of the three modes and is refused. The later ia64 is accepted and sets the
  // mode.
  file.pairs.emplace_back(u"ZARP64WOW", u"x86");
  // SILENT differs from the protected Silent only in case and is refused too, so it is listed
  // again under its own spelling.
  file.pairs.emplace_back(u"SILENT", u"TRUE");
  // Accepted: the variable goes from FALSE to TRUE.
  file.pairs.emplace_back(u"NATIVE_ENGINE", u"TRUE");
  file.pairs.emplace_back(u"ZARP64WOW", u"ia64");
  WriteFile(kFile, file);

  ComponentModel model;
  const SelectionLoad load = LoadSelections(model, engine, system, kFile, SelectionLoadMode::Merge);
  ASSERT_EQ(load.outcome, SelectionLoadOutcome::Loaded);
  for (const Text& name : protectedNames) EXPECT_EQ(GetVariable(name), u"original") << TextToUtf8(name);
  EXPECT_EQ(GetVariable(u"GUEST"), u"Ada");
  EXPECT_EQ(GetVariable(u"NATIVE_ENGINE"), u"TRUE");
  // GUEST becomes persisted, and none of the refused names do.
  EXPECT_EQ(engine.persistedVariables, Texts{u"GUEST"});
  EXPECT_EQ(engine.bitnessView.mode, BitnessMode::IA64);
  Texts refused = protectedNames;
  refused.insert(refused.end(), {u"", u"ZARP64WOW", u"SILENT"});
  // Refused names are reported in file order, as they are spelled in the file.
  EXPECT_EQ(load.refusedNames, refused);
}

TEST_F(Selections, AFileThatCannotBeReadChangesNothing) {
  Set(u"TARGETDIR", u"C:\\Keep\\");
  // This content does not parse as a selection file, and the locked path cannot be read. Both
  // loads are refused.
  system.WriteFile(kFile, "\xEF\xBB\xBF" "A\r\n$\r\nTRUE\r\n$\r\n$\r\n$\r\n$\r\n$\r\nC:\\\xFF\r\n");
  system.unreadable.insert(u"C:\\SEL\\LOCKED.DAT");
  for (const TextView file : {kFile, TextView(u"C:\\Sel\\locked.dat")}) {
    ComponentModel model = SampleModel();
    const SelectionLoad load = LoadSelections(model, engine, system, file, SelectionLoadMode::Replace);
    EXPECT_EQ(load.outcome, SelectionLoadOutcome::Refused);
    EXPECT_FALSE(load.error.empty());
    // A refused load leaves the model and the variables exactly as they were.
    EXPECT_EQ(model.names, SampleModel().names);
    EXPECT_EQ(GetVariable(u"TARGETDIR"), u"C:\\Keep\\");
  }
}

// At the end of a run without a completed install only the variables of the
// existing file are brought up to date.
TEST_F(Selections, AnUpdateRewritesTheVariablesOfAnExistingFileOnly) {
  ComponentModel model = SampleModel();
  SetUpRun();
  // Update needs an existing file. With none, nothing is written.
  EXPECT_EQ(SaveSelections(model, engine, system, kFile, SelectionSaveMode::Update).outcome,
            SelectionSaveOutcome::NoFile);
  EXPECT_TRUE(system.files.empty());

  SaveSelections(model, engine, system, kFile, SelectionSaveMode::Full);
  const SelectionFile before = Written();
  // These changes after the full save test what an update carries into the file and what it
  // leaves.
  model.SetComponentState(u"Tools", false);
  Set(u"TARGETDIR", u"E:\\Elsewhere\\");
  Set(u"GUEST", u"Grace");
  engine.persistedVariables.push_back(u"ROLE");
  Set(u"ROLE", u"admin");
  engine.bitnessView.mode = BitnessMode::Win32;
  ASSERT_EQ(SaveSelections(model, engine, system, kFile, SelectionSaveMode::Update).outcome,
            SelectionSaveOutcome::Written);
  const SelectionFile after = Written();
  // States and folder lines stay as first written, even though Tools and TARGETDIR changed.
  EXPECT_EQ(after.states, before.states);
  EXPECT_EQ(after.folderLines, before.folderLines);
  // The pairs are rebuilt: the persisted variables in order, then the bitness mode and the two
  // engine entries, with their new values.
  EXPECT_EQ(after.pairs, (std::vector<std::pair<Text, Text>>{{u"GUEST", u"Grace"},
                                                             {u"ROLE", u"admin"},
                                                             {u"ZARP64WOW", u"Win32"},
                                                             {u"OVERRIDECACHE", u"D:\\Cache\\"},
                                                             {u"NATIVE_ENGINE", u"TRUE"}}));
}

TEST_F(Selections, FailedSavesSayWhy) {
  system.WriteFile(kFile, "A\r\n$\r\n");
  system.unreadable.insert(u"C:\\SEL\\LOCKED.DAT");
  struct Case {
    TextView file;
    SelectionSaveMode mode;
    bool failWrites;
  };
  // The cases are an update of the file written above, an update of an unreadable file, and a full
  // save whose write fails.
  for (const Case& c : {Case{kFile, SelectionSaveMode::Update, false},
                        Case{u"C:\\Sel\\locked.dat", SelectionSaveMode::Update, false},
                        Case{kFile, SelectionSaveMode::Full, true}}) {
    system.failWrites = c.failWrites;
    const SelectionSave save = SaveSelections(SampleModel(), engine, system, c.file, c.mode);
    EXPECT_EQ(save.outcome, SelectionSaveOutcome::Failed);
    EXPECT_FALSE(save.error.empty());
  }
  // None of the failures touched the existing file's bytes.
  EXPECT_EQ(*system.Find(kFile), "A\r\n$\r\n");
}

// ---- The two commands ------------------------------------------------------

class FeatureSelectionCommands : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    Components() = ComponentModel{};
    // The file side sees which views the command side has open, so it can count file accesses made
    // outside an open view.
    files.openViews = &machine.openViews;
    engine.services.Provide<CommandSystem>(&machine);
    engine.services.Provide<ComponentSystem>(&files);
  }
  void TearDown() override {
    Components() = ComponentModel{};
    CommandTest::TearDown();
  }

  FakeCommandSystem machine;
  MemoryComponentSystem files;
};

TEST_F(FeatureSelectionCommands, SaveWritesWithoutCacheLineAndLoadMerges) {
  ComponentModel& model = Components();
  model.DefineComponent(u"Tools", u"", true);
  model.DefineComponent(u"Docs", u"", true);
  Set(u"FOLDER", u"C:\\Sel\\");
  Set(u"ENGINECACHE", u"C:\\Cache\\");
  // The command saves without the cache line, even though ENGINECACHE is set.
  Run(RunSaveFeatureSelections, u"Save Feature Selections", {u"$FOLDER$choice.dat"});
  const std::string* bytes = files.Find(u"C:\\Sel\\choice.dat");
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(ParseSelectionFile(*bytes).file->folderLines[3], u"");

  model.SetComponentState(u"Tools", false);
  // Docs is removed from names only, so the load shows that merging keeps the model's names.
  model.names.pop_back();  // Docs
  Run(RunLoadFeatureSelections, u"Load Feature Selections", {u"$FOLDER$choice.dat"});
  EXPECT_EQ(model.names, Texts{u"Tools"});
  // The merge restored the saved TRUE state of Tools.
  EXPECT_TRUE(model.IsComponentSelected(u"Tools"));
  // Every file access was made inside a view the command side had open.
  EXPECT_EQ(files.accessesOutsideView, 0);
}

TEST_F(FeatureSelectionCommands, LoadingAMissingFileChangesNothing) {
  ComponentModel& model = Components();
  model.DefineComponent(u"Tools", u"", false);
  Set(u"TARGETDIR", u"C:\\Keep\\");
  // There is no file and no cached setup in that folder, so the load changes nothing.
  Run(RunLoadFeatureSelections, u"Load Feature Selections", {u"C:\\Nowhere\\choice.dat"});
  EXPECT_EQ(model.names, Texts{u"Tools"});
  EXPECT_FALSE(model.IsComponentSelected(u"Tools"));
  EXPECT_EQ(Get(u"TARGETDIR"), u"C:\\Keep\\");
}

}  // namespace
}  // namespace quorvex::testing

// Plug-in commands through the host: the library is found in the data
// folder below the line's source folder, its answer lands in the variables,
// a missing library follows ABORTONERROR, and a cancel during the call
// follows the cancellation rules.
#include <gtest/gtest.h>

#include <filesystem>

#include "../runner/runner_test_support.h"
#include "engine/engine_error.h"
#include "engine/runner_state.h"
#include "engine/variables.h"
#include "engine_windows_test_support.h"

namespace quorvex::testing {
namespace {

constexpr wchar_t kSamplePlugin[] = L"quorvex_sample_plugin.dll";

// One plug-in line "Sample Path" with P1 = readme.txt, P2 = the library,
// its files in the sub-folder "tools\" of the data folder.
ScriptImage PluginImage(const std::wstring& library) {
  // P1 is "readme.txt" and P2 is the library name, copied from wide text into Text.
  CompiledScript script = MakeScript({Line(u"Sample Path", {u"readme.txt", Text(library.begin(), library.end())})});
  script.pluginCommands = {u"Sample Path"};
  script.lines[0].sourceFolder = u"tools\\";
  return MakeImage(script);
}

class PluginCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearAll();
    SetVariable(u"TARGETDIR", u"C:\\Apps\\Demo", u"Test");
    SetVariable(u"ABORTONERROR", u"TRUE", u"Test");
    SetVariable(u"ABORTEDONERROR", u"FALSE", u"Test");
    SetVariable(u"ZARP_IsCancelled", u"FALSE", u"Test");
    // Silent runs show no "Setup cancelled" box; the interactive test turns this off.
    engine_.silent = true;
    engine_.runner = &runnerState_;
  }
  void TearDown() override { ClearAll(); }

  void PlaceSample(const std::wstring& folder) {
    std::filesystem::create_directories(folder);
    // The overwrite option lets a test place the same library in more than one folder.
    std::filesystem::copy_file(BesideTests(kSamplePlugin), folder + kSamplePlugin,
                               std::filesystem::copy_options::overwrite_existing);
  }

  void RunLine(const ScriptImage& image) {
    CommandContext context{image, 0, image.Commands[0], image.LineKeys[0], engine_};
    host_.RunPluginCommand(context);
  }

  TemporaryFolder folder_{L"qvx-plugin-command"};
  EngineState engine_;
  RunnerState runnerState_;
  // Members are built in declaration order, so the host receives start-up values for a folder that
  // already exists.
  WindowsRunnerHost host_{StartupIn(folder_), engine_};
};

TEST_F(PluginCommand, LibraryInTheDataFolderBesideTheSetupAnswers) {
  PlaceSample(folder_ / L"data\\tools\\");
  RunLine(PluginImage(kSamplePlugin));
  // The plug-in joins TARGETDIR with P1. Its name length 10 is the length of "readme.txt".
  EXPECT_EQ(GetVariable(u"SAMPLE_PATH"), u"C:\\Apps\\Demo\\readme.txt");
  EXPECT_EQ(GetVariable(u"SAMPLE_NAME_LENGTH"), u"10");
  EXPECT_FALSE(runnerState_.endRequested);
}

TEST_F(PluginCommand, PublishedDataFolderIsSearchedInstead) {
  PlaceSample(folder_ / L"data\\tools\\");  // must not be taken
  PlaceSample(folder_ / L"cache\\tools\\");
  SetVariable(u"DATADIR", FromWide(folder_ / L"cache"), u"Bootstrap");
  std::filesystem::remove(folder_ / (L"data\\tools\\" + std::wstring(kSamplePlugin)));
  RunLine(PluginImage(kSamplePlugin));
  EXPECT_EQ(GetVariable(u"SAMPLE_PATH"), u"C:\\Apps\\Demo\\readme.txt");
}

TEST_F(PluginCommand, MissingLibraryIsAnErrorOnlyWithAbortOnError) {
  const ScriptImage image = PluginImage(L"absent.dll");
  // ABORTONERROR is TRUE from SetUp, so a missing library must raise EEngineError with the sources
  // message.
  try {
    RunLine(image);
    ADD_FAILURE() << "no error raised";
  } catch (const EEngineError& error) {
    EXPECT_EQ(error.Message(), u"Original setup sources required to complete operation, sources not found");
  }

  // With ABORTONERROR FALSE, the same message lands in LASTERROR instead, and the plug-in's output
  // variable is never created.
  SetVariable(u"ABORTONERROR", u"FALSE", u"Test");
  RunLine(image);
  EXPECT_FALSE(VariableExists(u"SAMPLE_PATH"));
  EXPECT_EQ(GetVariable(u"LASTERROR"), u"Original setup sources required to complete operation, sources not found");
}

TEST_F(PluginCommand, FolderNamedLikeTheLibraryIsNotALibrary) {
  // A directory sits where the library is expected. A non-empty LASTERROR shows it was rejected,
  // without tying the test to one message.
  std::filesystem::create_directories(folder_ / L"data\\tools\\fake.dll");
  SetVariable(u"ABORTONERROR", u"FALSE", u"Test");
  RunLine(PluginImage(L"fake.dll"));
  EXPECT_NE(GetVariable(u"LASTERROR"), u"");
}

TEST_F(PluginCommand, CancelEndsTheScriptOrMarksTheAbortByAbortOnError) {
  PlaceSample(folder_ / L"data\\tools\\");
  // The run is silent and the cancel is already set. With ABORTONERROR TRUE the script ends and
  // ABORTEDONERROR stays FALSE, matching the cancel rules.
  SetVariable(u"ZARP_IsCancelled", u"TRUE", u"Test");
  RunLine(PluginImage(kSamplePlugin));
  EXPECT_TRUE(runnerState_.endRequested);
  EXPECT_EQ(GetVariable(u"ABORTEDONERROR"), u"FALSE");

  // A fresh RunnerState clears endRequested from the first run; ZARP_IsCancelled is still TRUE.
  runnerState_ = RunnerState{};
  SetVariable(u"ABORTONERROR", u"FALSE", u"Test");
  RunLine(PluginImage(kSamplePlugin));
  EXPECT_FALSE(runnerState_.endRequested);
  EXPECT_EQ(GetVariable(u"ABORTEDONERROR"), u"TRUE");
}

TEST_F(PluginCommand, CancelInAnInteractiveRunShowsSetupCancelled) {
  PlaceSample(folder_ / L"data\\tools\\");
  engine_.silent = false;
  SetVariable(u"ZARP_IsCancelled", u"TRUE", u"Test");
  // The caption set here is what the cancel box must carry, with " - Quorvex Wizard" appended.
  host_.RefreshCaption(u"Demo", false);
  {
    // The watcher lives in this scope, so its thread is joined before endRequested is checked. Its
    // OK click lets the modal box return so RunLine can finish.
    MessageBoxWatcher watcher;
    RunLine(PluginImage(kSamplePlugin));
    ASSERT_TRUE(watcher.Seen());
    EXPECT_EQ(watcher.Caption(), L"Demo - Quorvex Wizard");
    EXPECT_EQ(watcher.Message(), L"Setup cancelled");
  }
  EXPECT_TRUE(runnerState_.endRequested);
}

}  // namespace
}  // namespace quorvex::testing

// Recording installation commands without a runner: a script image made of
// the lines a test gives (every line with a command header unless it says
// otherwise), the engine state, doubles of the native engine's machine-side
// services, and the process-wide plan, pin lists and installer lists reset
// around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "engine/runner_state.h"
#include "engine/script/script_reader.h"
#include "engine/script/script_writer.h"
#include "engine/variables.h"
#include "msi/installer_property_lists.h"
#include "native/action_plan.h"
#include "native/installation_commands.h"
#include "native/native_apply_services.h"
#include "native/pin_lists.h"

namespace quorvex::testing {

struct ScriptLineSpec {
  ScriptLineSpec(Text commandName, std::vector<Text> parameterTexts = {}, Text sourceSubFolder = {},
                 bool withHeader = true)
      : command(std::move(commandName)),
        parameters(std::move(parameterTexts)),
        sourceFolder(std::move(sourceSubFolder)),
        header(withHeader) {}

  Text command;
  std::vector<Text> parameters;
  Text sourceFolder;
  bool header = true;
};

inline Text LineKeyOf(size_t line) {
  char key[64];
  std::snprintf(key, sizeof key, "{00000000-0000-0000-0000-%012zu}", line + 1);
  return AsciiText(key);
}

// The header of line i: "A01" + i.
inline Text HeaderOf(size_t line) { return u"A01" + IntToText(static_cast<int64_t>(line)); }

inline ScriptImage ImageOf(const std::vector<ScriptLineSpec>& lines, int32_t setupKind = 1) {
  CompiledScript script;
  script.productCode = u"{12345678-AAAA-BBBB-CCCC-DDDDDDDDDDDD}";
  script.revisionCode = u"{99999999-8888-7777-6666-555555555555}";
  script.title = u"Demo";
  script.setupKind = setupKind;
  for (size_t i = 0; i < lines.size(); ++i) {
    CompiledScriptLine line;
    line.command = lines[i].command;
    line.lineKey = LineKeyOf(i);
    line.parameters = lines[i].parameters;
    line.parameters.resize(16);  // every parameter a command reads is written, as the build tool does
    line.sourceFolder = lines[i].sourceFolder;
    line.sourceFile = u"setup.qvs";
    script.lines.push_back(std::move(line));
    if (lines[i].header) {
      script.commandHeaderPairs.push_back(HeaderOf(i));
      script.commandHeaderPairs.push_back(IntToText(static_cast<int64_t>(i)));
    }
  }
  return ReadScriptImage(WriteCompiledScript(script));
}

// The native apply thread as recording sees it.
class FakeApply final : public NativeApply {
 public:
  bool sourcesFound = true;
  bool runSucceeds = true;
  bool rollbackEnabled = true;
  std::vector<Text> calls;
  std::vector<ActionRecord> ran;

  bool LocateSources() override {
    calls.push_back(u"locate sources");
    return sourcesFound;
  }
  bool RunImmediately(const ActionRecord& record) override {
    calls.push_back(u"run " + record.command);
    ran.push_back(record);
    return runSucceeds;
  }
  bool RollbackEnabled() override { return rollbackEnabled; }
  void Rollback() override { calls.push_back(u"rollback"); }
  // What the next Run answers, and whether the run set the reboot flag.
  NativeRunOutcome runOutcome;
  bool rebootNeeded = false;
  NativeRunOutcome Run(NativeRun run) override {
    calls.push_back(run == NativeRun::Uninstall ? u"UNINSTALL" : u"DELAYEDINSTALL");
    return runOutcome;
  }
  bool RebootNeeded() override { return rebootNeeded; }
  void CompleteInstallation() override { calls.push_back(u"complete"); }
  void RemoveNativeLog(TextView base, bool withItsFolder) override {
    calls.push_back(u"remove log " + Text(base) + (withItsFolder ? u" with its folder" : u""));
  }
};

class FakeMedia final : public LineMediaAcquisition {
 public:
  std::vector<Text> acquired;
  void AcquireLineMedia(const CommandContext&, TextView sourceFolder) override { acquired.emplace_back(sourceFolder); }
};

class FakeFileSizes final : public RecordingFileSizes {
 public:
  uint64_t size = 4096;
  std::vector<Text> asked;
  uint64_t MatchingFilesSize(EngineState&, TextView folder, TextView mask, bool recursive) override {
    asked.push_back(Text(folder) + u"|" + Text(mask) + u"|" + (recursive ? u"recursive" : u"flat"));
    return size;
  }
};

class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearAll();
    ActionPlan().Clear();
    PinLists().Clear();
    InstallerPropertyLists().Clear();
    SetVariable(u"NATIVE_ENGINE", u"TRUE", u"Test");
    SetVariable(u"DELAYUNTIL_APPLYCHANGES", u"TRUE", u"Test");
    SetVariable(u"ALLUSERS", u"FALSE", u"Test");
    SetVariable(u"ABORTEDONERROR", u"FALSE", u"Test");
    SetVariable(u"LANGUAGE", u"", u"Test");
    SetVariable(u"V", u"val", u"Test");
    engine.services.Provide<NativeApply>(&apply);
    engine.services.Provide<LineMediaAcquisition>(&media);
    engine.services.Provide<RecordingFileSizes>(&sizes);
    engine.runner = &runner;
  }
  void TearDown() override {
    ClearAll();
    ActionPlan().Clear();
    PinLists().Clear();
    InstallerPropertyLists().Clear();
  }

  CommandContext ContextOf(const ScriptImage& image, size_t line) {
    return CommandContext{image, line, image.Commands[line], image.LineKeys[line], engine};
  }

  // Runs the handler of line as the runner would.
  void Record(const ScriptImage& image, size_t line = 0) {
    CommandContext context = ContextOf(image, line);
    RunInstallationCommand(context);
  }

  // Records one line of command and returns the record it produced.
  ActionRecord RecordOne(TextView command, std::vector<Text> parameters) {
    const ScriptImage image = ImageOf({{Text(command), std::move(parameters)}});
    Record(image);
    EXPECT_FALSE(ActionPlan().Records().empty());
    return ActionPlan().Records().empty() ? ActionRecord{} : ActionPlan().Records().back();
  }

  EngineState engine;
  RunnerState runner;
  FakeApply apply;
  FakeMedia media;
  FakeFileSizes sizes;
};

}  // namespace quorvex::testing

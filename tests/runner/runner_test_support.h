// Scripts as plain data for the runner tests, a host that records what the
// runner asks of the system, and a command table whose test handlers leave
// their traces in variables.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/command_table.h"
#include "engine/runner.h"
#include "engine/runner_host.h"
#include "engine/runner_services.h"
#include "engine/script/script_image.h"
#include "engine/script/script_writer.h"
#include "engine/variables.h"
#include "platform/text.h"

namespace quorvex::testing {

// One script line: command name and parameters.
struct Line {
  Line(Text commandName, std::vector<Text> parameterTexts = {})
      : command(std::move(commandName)), parameters(std::move(parameterTexts)) {}

  Text command;
  std::vector<Text> parameters;
  bool commentedOut = false;
  int32_t includeDepth = 0;
  Text returnVariable;
};

// A script with generated line keys; line i comes from line 10 * i of
// "C:\Scripts\setup.qvs".
CompiledScript MakeScript(const std::vector<Line>& lines);
ScriptImage MakeImage(const CompiledScript& script);
ScriptImage MakeImage(const std::vector<Line>& lines);

// The standard table with test handlers in place of the command library's:
//   "Set Variable" P1 name (NAME or $NAME$), P2 value (expanded unless P3 is "RAW")
//   "Count"        P1 name, P2 amount added to its integer value
//   "Trace"        appends expanded P1 and ";" to the variable TRACE
//   "Fail"         throws EEngineError with expanded P1
const std::vector<CommandRow>& TestCommandTable();

// The runner's host and the subsystems' run steps, recording what the runner
// asks of them.
class TestHost : public RunnerHost, public LanguageSteps, public EngineCacheSteps, public InstallerProperties {
 public:
  TestHost();

  uint64_t TickCount() override { return tick += tickStep; }
  ClockReading Now() override {
    if (++clockReads == secondPassesAtRead) ++clock.second;
    return clock;
  }
  Text FormatDate(const ClockReading& reading) override;
  Text FormatTime(const ClockReading& reading) override;
  void PumpMessages() override { ++pumps; }
  SystemValues ReadSystemValues() override { return system; }
  void ShowRuntimeError(TextView message) override { errorsShown.emplace_back(message); }
  void SetLogPath(TextView path) override { logPaths.emplace_back(path); }
  void WriteLogLine(TextView line) override { logLines.emplace_back(line); }

  bool AcquireSingleInstance() override { return !otherInstanceRuns; }
  void DeleteResumeEntry(TextView name) override { resumeEntriesDeleted.emplace_back(name); }
  void SetInstallerProperty(TextView name, TextView value) override {
    installerProperties.emplace_back(Text(name) + u"=" + Text(value));
  }
  void ResetTranslations() override {}
  bool ChooseLanguage() override { return !cancelLanguage; }
  Text LoadLanguage(TextView language) override {
    languagesLoaded.emplace_back(language);
    return Text(language);
  }
  void BootStrap(const ScriptImage& image) override { RunFirstRunBootStrap(image); }
  void ApplyPatchSetup() override {}
  bool OverrideEngineCache(TextView folder) override {
    cacheOverrides.emplace_back(folder);
    return cacheOverrideWorks;
  }
  void RefreshCachePaths() override {}

  // Provides the run steps above in engine's services.
  void ProvideRunSteps(EngineState& engine) {
    engine.services.Provide<LanguageSteps>(this);
    engine.services.Provide<EngineCacheSteps>(this);
    engine.services.Provide<InstallerProperties>(this);
  }
  void ExitScript(bool singleInstance) override {
    ++exitScriptSteps;
    exitScriptSingleInstance = singleInstance;
  }

  uint64_t tick = 1000;
  uint64_t tickStep = 0;         // added on every read of the tick count
  int secondPassesAtRead = -1;   // the clock moves on by a second at this read
  ClockReading clock{2026, 12, 11, 18, 30, 5};
  SystemValues system;
  bool otherInstanceRuns = false;
  bool cancelLanguage = false;
  bool cacheOverrideWorks = true;

  int clockReads = 0, dateFormats = 0, timeFormats = 0, pumps = 0, exitScriptSteps = 0;
  bool exitScriptSingleInstance = false;
  std::vector<Text> errorsShown, logPaths, logLines, resumeEntriesDeleted, installerProperties,
      languagesLoaded, cacheOverrides;
};

// Runs a script with a fresh variable store, engine state and the test
// table; the store keeps the variables of the run for inspection.
struct RunResult {
  RunOutcome outcome;
  RunnerState state;
};
RunResult RunScript(const ScriptImage& image, TestHost& host, TCommandLineLists commandLine = {});
RunResult RunScript(const std::vector<Line>& lines);

}  // namespace quorvex::testing

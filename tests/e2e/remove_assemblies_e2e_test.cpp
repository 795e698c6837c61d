// "Remove Assemblies" in a real setup: the engine takes the installer
// database beside it, writes the assembly-cache tools it carries into its
// support folder and runs them for each assembly. The test prefix has no
// assembly cache, so every tool fails and the run goes on to its end.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/setup_fixture.h"
#include "tests/support/installer_database.h"

namespace quorvex::e2e {
namespace {

bool Logged(const ExecutionLogFile& log, const std::string& text) {
  return std::any_of(log.lines.begin(), log.lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST(RemoveAssembliesE2e, TheEngineRunsItsOwnToolsForTheAssembliesOfItsDatabase) {
  SetupFolder setup;
  ASSERT_TRUE(setup.Build({.script = "Remove Assemblies\nRecord(SUPPORTDIR, rec.dll)\n"}));
  std::vector<std::wstring> statements = test_support::AssemblyTableStatements();
  for (const std::wstring& row : test_support::AssemblyRows(L"CompA", L"Alpha.Core", L"1.0.0.0")) {
    statements.push_back(row);
  }
  ASSERT_TRUE(test_support::CreateInstallerDatabase(setup.OutputFolder() + L"\\e2e.msi", statements));
  const std::wstring logPath = setup.PathOf(L"run.log");

  const SetupRun run = setup.Run({L"/s", L"/l=" + logPath});

  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u);
  ASSERT_EQ(run.records.size(), 1u) << "the script went on after the command";
  const ExecutionLogFile log = ReadExecutionLog(logPath);
  for (const char* line : {"Remove Assemblies: mgacy.exe /u Alpha.Core,Version=1.0.0.0: exit code 2",
                           "Remove Assemblies: mgac.exe /u Alpha.Core,Version=1.0.0.0: exit code 2",
                           "Remove Assemblies: gacutil.exe /u Alpha.Core,Version=1.0.0.0: exit code -1",
                           "Remove Assemblies: Alpha.Core,Version=1.0.0.0: not removed"}) {
    EXPECT_TRUE(Logged(log, line)) << line << "\n" << ::testing::PrintToString(log.lines);
  }
}

}  // namespace
}  // namespace quorvex::e2e

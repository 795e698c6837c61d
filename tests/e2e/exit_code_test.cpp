// The exit code of a setup that runs its script: 0 at a normal end, the
// script's own code from "Terminate with Exit Code", read in full from the
// Windows side (Linux would see only its low 8 bits).
#include <gtest/gtest.h>

#include "tests/e2e/setup_fixture.h"

namespace quorvex::e2e {
namespace {

using Records = std::vector<std::string>;

TEST(ExitCodes, ANormalEndIsZeroAndTerminateInstallEndsTheRunThere) {
  SetupFolder setup;
  const SetupRun run = BuildAndRunSilently(setup, {.script = "Record(@first, rec.dll)\n"
                                                             "Terminate Install\n"
                                                             "Record(@after-terminate, rec.dll)\n"});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.records, Records{"@first"});
}

TEST(ExitCodes, TerminateWithExitCodeEndsWithTheScriptsCode) {
  // The code comes from the command line (CODE=...), so one build serves
  // every case.
  SetupFolder setup;
  ASSERT_TRUE(setup.Build({.script = "Terminate with Exit Code($CODE$)\n"
                                     "Record(@after-terminate, rec.dll)\n"}));
  struct Case {
    const wchar_t* code;
    DWORD exitCode;
  };
  const Case cases[] = {
      {L"7", 7},
      {L"1603", 1603},  // 67 as Linux would see it
      {L"70000", 70000},
      {L"-2", 0xFFFFFFFEu},  // a signed 32-bit value
      {L"abc", 0},           // not an integer
      {L"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.code));
    const SetupRun run = setup.Run({L"/s", std::wstring(L"CODE=") + c.code});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.records.empty()) << run.records.front();
  }
}

}  // namespace
}  // namespace quorvex::e2e

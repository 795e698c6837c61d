// The execution log of real runs: every phase line in order, UTF-16LE
// without a byte-order mark, each line ended by CR LF; the first write of a
// run truncates, and a script can start or move the log through LOGGED.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/e2e/setup_fixture.h"

namespace quorvex::e2e {
namespace {

using Lines = std::vector<std::string>;

// The whole log of a complete run, in order, with two spaces of indent per nesting level; tests
// compare lines exactly, so tag spelling, indent and order all count (34 lines).
const Lines kPhaseLines = {
    "<Quorvex>",
    "    <SupportDir>",
    "    </SupportDir>",
    "  <SetupSplash>",
    "    <StubSize>",
    "    </StubSize>",
    "    <StubData>",
    "    </StubData>",
    "    <GlobalLists>",
    "    </GlobalLists>",
    "    <ExtractArchive>",
    "    </ExtractArchive>",
    "    <ResourcePath>",
    "    </ResourcePath>",
    "    <Dialogs>",
    "    </Dialogs>",
    "  </SetupSplash>",
    "  <RunScript>",
    "    <Variables>",
    "    </Variables>",
    "    <CompileScript>",
    "    </CompileScript>",
    "    <BootStrap>",
    "    </BootStrap>",
    "    <zarp>",
    "    </zarp>",
    "    <ExitScript>",
    "    </ExitScript>",
    "  </RunScript>",
    "  <Free>",
    "  </Free>",
    "  <CachedSupportDir>",
    "  </CachedSupportDir>",
    "</Quorvex>",
};

// The phase lines from the given one to the end.
Lines PhaseLinesFrom(const std::string& first) {
  // If first is absent, find returns end() and the result is empty; PhaseLinesFrom("    </zarp>")
  // gives the last 9 lines, from </zarp> to </Quorvex>.
  return Lines(std::find(kPhaseLines.begin(), kPhaseLines.end(), first), kPhaseLines.end());
}

Lines PhaseLinesUpTo(const std::string& last) {
  // Includes the given line, which must be in kPhaseLines; PhaseLinesUpTo("    <zarp>") gives the
  // first 25 lines.
  return Lines(kPhaseLines.begin(), std::find(kPhaseLines.begin(), kPhaseLines.end(), last) + 1);
}

// A log line as the engine writes it: UTF-16LE and CR LF.
void WriteUtf16Line(const std::wstring& path, std::string_view line) {
  std::string bytes;
  // Each char is followed by a zero byte, so "ab" becomes a,0,b,0,\r,0,\n,0; this is correct
  // UTF-16LE only for ASCII text, and no byte-order mark is written.
  for (char c : std::string(line) + "\r\n") {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  // Binary mode keeps "\r\n" from being translated, and the default open mode truncates any
  // existing file.
  std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
}

void ExpectWellFormed(const ExecutionLogFile& log) {
  EXPECT_TRUE(log.exists);
  EXPECT_FALSE(log.startsWithByteOrderMark);
  EXPECT_TRUE(log.wholeUtf16Units);
  EXPECT_TRUE(log.everyLineEndsWithCrLf);
}

TEST(ExecutionLog, ARunWritesEveryPhaseInOrderAndTheNextRunReplacesIt) {
  SetupFolder setup;
  ASSERT_TRUE(setup.Build({.script = "Set Variable(X, 1)\nRecord(X, rec.dll)\n"}));
  const std::wstring logPath = setup.PathOf(L"setup.log");
  // The second run must match kPhaseLines exactly, so its first write has to truncate the log of
  // the first run rather than append to it.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const SetupRun result = setup.Run({L"/s", L"/l=" + logPath});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0u);
    const ExecutionLogFile log = ReadExecutionLog(logPath);
    ExpectWellFormed(log);
    EXPECT_EQ(log.lines, kPhaseLines);
  }
}

TEST(ExecutionLog, AScriptStartsTheLogByAssigningLogged) {
  SetupFolder setup;
  const std::wstring logPath = setup.PathOf(L"late.log");
  // The expected lines below lack this line, so starting the log from a script must truncate the
  // old file.
  WriteUtf16Line(logPath, "left by an earlier run");
  const SetupRun run = BuildAndRunSilently(
      setup, {.script = "Set Variable(LOGGED, " + ToUtf8(logPath) + ")\n"
                        "Comment(the log is written from this line on)\n"});
  EXPECT_EQ(run.exitCode, 0u);
  const ExecutionLogFile log = ReadExecutionLog(logPath);
  ExpectWellFormed(log);
  EXPECT_EQ(log.lines, PhaseLinesFrom("    </zarp>"));
}

TEST(ExecutionLog, AScriptMovesTheLogAndTheNewFileIsAppendedTo) {
  SetupFolder setup;
  const std::wstring firstPath = setup.PathOf(L"first.log");
  const std::wstring secondPath = setup.PathOf(L"second.log");
  // Unlike a fresh start, moving the log appends, so this old line must stay first in the second
  // file.
  WriteUtf16Line(secondPath, "kept from before");
  const SetupRun run = BuildAndRunSilently(setup,
                                           {.script = "Set Variable(LOGGED, " + ToUtf8(secondPath) + ")\n"
                                                      "Comment(the log goes on in the second file)\n"},
                                           {L"/l=" + firstPath});
  EXPECT_EQ(run.exitCode, 0u);
  const ExecutionLogFile first = ReadExecutionLog(firstPath);
  ExpectWellFormed(first);
  // The first file stops right after "    <zarp>", and the matching closing tag lands in the
  // second file.
  EXPECT_EQ(first.lines, PhaseLinesUpTo("    <zarp>"));
  const ExecutionLogFile second = ReadExecutionLog(secondPath);
  ExpectWellFormed(second);
  Lines expected = {"kept from before"};
  for (const std::string& line : PhaseLinesFrom("    </zarp>")) expected.push_back(line);
  EXPECT_EQ(second.lines, expected);
}

}  // namespace
}  // namespace quorvex::e2e

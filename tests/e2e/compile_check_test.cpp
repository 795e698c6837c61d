// Scripts whose structure is broken never start: the whole script is
// checked before its first line runs, and the setup ends with exit code 314.
// Commented-out lines are not checked.
#include <gtest/gtest.h>

#include "tests/e2e/setup_fixture.h"

namespace quorvex::e2e {
namespace {

using Records = std::vector<std::string>;

// The exit code of a setup whose script is refused before it runs.
constexpr DWORD kCompileCheckFailed = 314;

struct ScriptFault {
  const char* fault;
  const char* lines;  // after a first line that records "@ran"
};

// Each entry becomes its own script after the "@ran" line, so any record means a line ran before
// the check. Labels match without regard to case, which makes ":Twice" and ":TWICE" the same
// label.
const ScriptFault kFaults[] = {
    {"insufficient END", "Set Variable(X, 1)\nIf(X, 0, 1)\n"},
    {"END outside a conditional", "End\n"},
    {"WEND closing across an IF", "Set Variable(X, 1)\nWhile(X, 0, 1)\nIf(X, 0, 1)\nWend\nEnd\n"},
    {"too many UNTIL", "Set Variable(X, 1)\nRepeat\nUntil(X, 0, 1)\nUntil(X, 0, 1)\n"},
    {"insufficient NEXT", "For Each(I, \",\", a)\n"},
    {"FOR EACH variable re-used when nested",
     "For Each(I, \",\", a)\nFor Each(I, \",\", b)\nNext\nNext\n"},
    {"BREAK outside a loop", "Break\n"},
    {"CONTINUE outside a loop", "Set Variable(X, 1)\nIf(X, 0, 1)\nContinue\nEnd\n"},
    {"LABEL inside a conditional", "Set Variable(X, 1)\nIf(X, 0, 1)\n:Inside\nEnd\n"},
    {"LABEL defined twice", ":Twice\n:TWICE\n"},
    {"GOTO an undefined label", "GoTo Label(Nowhere)\n"},
    {"condition on an undefined variable", "If(NEVER_SET, 0, 1)\nEnd\n"},
    {"condition comparing with an undefined variable", "Set Variable(X, 1)\nIf(X, 0, $NEVER_SET$)\nEnd\n"},
    {"variable required", "Set Variable(, 1)\n"},
    {"expression syntax", "Evaluate Expression(1 +, RESULT)\n"},
    {"statement inside a wizard loop", "Wizard Loop\nSet Variable(X, 1)\nEnd\n"},
    {"convert case of an undefined variable", "Convert Case(NEVER_SET, TRUE)\n"},
};

TEST(CompileCheck, ABrokenScriptEndsWith314BeforeItsFirstLine) {
  for (const ScriptFault& fault : kFaults) {
    SCOPED_TRACE(fault.fault);
    // A fresh setup per fault, so no entry's build is reused by the next.
    SetupFolder setup;
    const SetupRun run =
        BuildAndRunSilently(setup, {.script = std::string("Record(@ran, rec.dll)\n") + fault.lines});
    EXPECT_EQ(run.exitCode, kCompileCheckFailed);
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(run.records.empty()) << run.records.front();
  }
}

TEST(CompileCheck, CommentedOutLinesAreNotChecked) {
  SetupFolder setup;
  // Each commented line, indented or not, would be a fault if it were checked. The run must record
  // "@ran" and end with 0.
  const SetupRun run = BuildAndRunSilently(setup, {.script = "Record(@ran, rec.dll)\n"
                                                             "// End\n"
                                                             "// Break\n"
                                                             "// GoTo Label(Nowhere)\n"
                                                             "Set Variable(X, 1)\n"
                                                             "If(X, 0, 1)\n"
                                                             "  // :Inside\n"
                                                             "  // Wend\n"
                                                             "End\n"});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.records, Records{"@ran"});
}

}  // namespace
}  // namespace quorvex::e2e

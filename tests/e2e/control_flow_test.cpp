// The runner's block structure in real runs, for what only a run shows: the
// block commands compiled from source, and included scripts that the builder
// packs with the setup, with their return variable. Scripts record "@markers"
// for the branches that ran and variable values.
#include <gtest/gtest.h>

#include "tests/e2e/setup_fixture.h"

namespace quorvex::e2e {
namespace {

using Records = std::vector<std::string>;

// The block commands as the builder compiles them from source and the engine
// runs them: a chain nested in a taken branch, a loop left by Break and
// resumed by Continue, a label reached backwards and forwards, commented-out
// lines. Which branch runs in every other case, and every condition, is the
// runner's and the source parser's unit tables.
TEST(ControlFlow, BlocksFromSourceRunTheLinesTheyShould) {
  SetupFolder setup;
  const SetupRun run = BuildAndRunSilently(
      setup, {.script = "Set Variable(X, 2)\n"
                        "If(X, 0, 1)\n"
                        "  Record(@one, rec.dll)\n"
                        "Else If(X, 0, 2)\n"
                        "  If(X, 2, 5)\n"
                        "    Record(@inner-greater, rec.dll)\n"
                        "  Else\n"
                        "    Record(@inner-else, rec.dll)\n"
                        "  End\n"
                        "Else\n"
                        "  Record(@else, rec.dll)\n"
                        "End\n"
                        "For Each(ITEM, \",\", \"a,,b,c,d\")\n"
                        "  If(ITEM, 0, b)\n"
                        "    Continue\n"
                        "  End\n"
                        "  If(ITEM, 0, d)\n"
                        "    Break\n"
                        "  End\n"
                        "  Record(ITEM, rec.dll)\n"
                        "Next\n"
                        "Record(ITEM, rec.dll)\n"
                        "Set Variable(N, 0)\n"
                        ":Top\n"
                        "Mathematics($N$, 1, 0, N)\n"
                        "If(N, 2, 1)\n"
                        "  GoTo Label(done)\n"
                        "End\n"
                        "Record(N, rec.dll)\n"
                        "GoTo Label(TOP)\n"
                        ":Done\n"
                        "// Record(@commented, rec.dll)\n"
                        "Record(@done N, rec.dll)\n"
                        "// Record(@commented-last, rec.dll)\n"});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.records,
            (Records{"@inner-else", "ITEM=a", "ITEM=c", "ITEM undefined", "N=1", "@done", "N=2"}));
}

TEST(ControlFlow, IncludedScriptsReturnTheirValueToTheCaller) {
  SetupFolder setup;
  const SetupRun run = BuildAndRunSilently(
      setup, {.script = "Include Script(inc\\part.qvs, RESULT)\n"
                        "Record(RESULT @after-include, rec.dll)\n"
                        "Include Script(inc\\part.qvs)\n"
                        "Record(@after-second-include, rec.dll)\n"
                        "Return from Include Script(ignored in the main script)\n"
                        "Record(RESULT @main-goes-on, rec.dll)\n",
              .files = {{"inc\\part.qvs",
                         "Set Variable(IN_INCLUDE, yes)\n"
                         "If(IN_INCLUDE, 0, yes)\n"
                         "  Return from Include Script($IN_INCLUDE$-returned)\n"
                         "End\n"
                         "Record(@not-reached, rec.dll)\n"}}});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.records, (Records{"RESULT=yes-returned", "@after-include", "@after-second-include",
                                  "RESULT=yes-returned", "@main-goes-on"}));
}

}  // namespace
}  // namespace quorvex::e2e

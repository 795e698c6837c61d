// The runner's block structure in real runs: conditional chains at every
// nesting level, conditions on numbers, texts and versions, the loops with
// Break and Continue, labels, included scripts with their return variable.
// Scripts record "@markers" for the branches that ran and variable values.
#include <gtest/gtest.h>

#include "tests/e2e/setup_fixture.h"

namespace quorvex::e2e {
namespace {

using Records = std::vector<std::string>;

struct FlowCase {
  const char* name;
  const char* script;
  Records expected;
};

const FlowCase kFlowCases[] = {
    {"only the first true branch of a chain runs, nested too",
     "Set Variable(X, 2)\n"
     "If(X, 0, 1)\n"
     "  Record(@one, rec.dll)\n"
     "Else If(X, 0, 2)\n"
     "  Record(@two, rec.dll)\n"
     "  If(X, 0, 5)\n"
     "    Record(@inner-five, rec.dll)\n"
     "  Else If(X, 2, 1)\n"
     "    Record(@inner-greater, rec.dll)\n"
     "  Else If(X, 0, 2)\n"
     "    Record(@inner-equal, rec.dll)\n"
     "  Else\n"
     "    Record(@inner-else, rec.dll)\n"
     "  End\n"
     "Else If(X, 2, 1)\n"
     "  Record(@three, rec.dll)\n"
     "Else\n"
     "  Record(@else, rec.dll)\n"
     "End\n"
     "Record(@after, rec.dll)\n",
     {"@two", "@inner-greater", "@after"}},
    {"a chain nested in a skipped branch does not take its own else",
     "Set Variable(X, 9)\n"
     "If(X, 0, 1)\n"
     "  If(X, 0, 9)\n"
     "    Record(@wrong-nested, rec.dll)\n"
     "  Else\n"
     "    Record(@wrong-nested-else, rec.dll)\n"
     "  End\n"
     "Else If(X, 0, 3)\n"
     "  Record(@wrong, rec.dll)\n"
     "Else\n"
     "  Record(@else, rec.dll)\n"
     "End\n"
     "If(X, 0, 9, TRUE)\n"
     "  Record(@negated, rec.dll)\n"
     "End\n"
     "Record(@after, rec.dll)\n",
     {"@else", "@after"}},
    {"while runs while its condition holds",
     "Set Variable(I, 0)\n"
     "While(I, 2, 2, TRUE)\n"
     "  Record(I, rec.dll)\n"
     "  Mathematics($I$, 1, 0, I)\n"
     "Wend\n"
     "Record(@after, rec.dll)\n",
     {"I=0", "I=1", "I=2", "@after"}},
    {"continue in repeat starts the next pass without testing until",
     "Set Variable(I, 0)\n"
     "Repeat\n"
     "  Mathematics($I$, 1, 0, I)\n"
     "  If(I, 0, 2)\n"
     "    Continue\n"
     "  End\n"
     "  Record(I, rec.dll)\n"
     "Until(I, 2, 1)\n"
     "Record(@after, rec.dll)\n",
     {"I=1", "I=3", "@after"}},
    {"for each skips empty items and deletes its variable at the end",
     "For Each(ITEM, \",\", \",a,,b,\")\n"
     "  Record(ITEM, rec.dll)\n"
     "Next\n"
     "Record(ITEM, rec.dll)\n"
     "Set Variable(NOTHING, \"\")\n"
     "For Each(ITEM, \",\", $NOTHING$)\n"
     "  Record(@empty-list-body, rec.dll)\n"
     "Next\n"
     "Record(@after, rec.dll)\n",
     {"ITEM=a", "ITEM=b", "ITEM undefined", "@after"}},
    {"break leaves a while that holds a finished repeat",
     "Set Variable(I, 0)\n"
     "While(I, 0, 0)\n"
     "  Set Variable(J, 0)\n"
     "  Repeat\n"
     "    Mathematics($J$, 1, 0, J)\n"
     "  Until(J, 0, 2)\n"
     "  Record(J, rec.dll)\n"
     "  Break\n"
     "  Record(@after-break, rec.dll)\n"
     "Wend\n"
     "Record(@after, rec.dll)\n",
     {"J=2", "@after"}},
    {"break in for each ends the loop and deletes its variable",
     "For Each(ITEM, \" \", \"x y z\")\n"
     "  If(ITEM, 0, y)\n"
     "    Break\n"
     "  End\n"
     "  Record(ITEM, rec.dll)\n"
     "Next\n"
     "Record(ITEM @after, rec.dll)\n",
     {"ITEM=x", "ITEM undefined", "@after"}},
    {"goto label jumps backwards and forwards, names in any case",
     "Set Variable(N, 0)\n"
     ":Top\n"
     "Mathematics($N$, 1, 0, N)\n"
     "If(N, 2, 2)\n"
     "  GoTo Label(done)\n"
     "End\n"
     "Record(N, rec.dll)\n"
     "GoTo Label(TOP)\n"
     "Record(@skipped, rec.dll)\n"
     ":Done\n"
     "Record(@done N, rec.dll)\n",
     {"N=1", "N=2", "@done", "N=3"}},
    {"commented-out lines do not run, the last one neither",
     "Record(@first, rec.dll)\n"
     "// Record(@commented, rec.dll)\n"
     "Record(@second, rec.dll)\n"
     "// Record(@commented-last, rec.dll)\n",
     {"@first", "@second"}},
};

TEST(ControlFlow, BlocksRunTheLinesTheyShould) {
  for (const FlowCase& flow : kFlowCases) {
    SCOPED_TRACE(flow.name);
    SetupFolder setup;
    const SetupRun run = BuildAndRunSilently(setup, {.script = flow.script});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.records, flow.expected);
  }
}

// Every case in one script: "@<case>-true" or "@<case>-false".
TEST(ControlFlow, ConditionsCompareNumbersAsNumbersAndTextAsText) {
  struct Condition {
    const char* name;
    const char* left;
    const char* operatorCode;
    const char* right;
    bool negate;
    bool expected;
  };
  const Condition conditions[] = {
      {"numbers-greater", "10", "2", "9", false, true},
      {"numbers-not-greater", "9", "2", "10", false, false},
      {"text-greater", "b", "2", "a10", false, true},
      {"numbers-equal", "007", "0", "7", false, true},
      {"numbers-contain-means-equal", "1234", "1", "23", false, false},
      {"text-contains", "abcd", "1", "bc", false, true},
      {"text-contains-case", "ABC", "1", "b", false, false},
      {"text-contains-ignoring-case", "ABC", "3", "b", false, true},
      {"text-equal-case", "Abc", "0", "aBC", false, false},
      {"text-equal-ignoring-case", "Abc", "4", "aBC", false, true},
      {"version-greater", "1.10", "6", "1.9", false, true},
      {"version-not-greater", "1.9", "6", "1.10", false, false},
      {"version-missing-parts", "2", "6", "1.9.9.9", false, true},
      {"negated", "x", "0", "x", true, false},
      {"right-expanded", "x", "0", "$SAME$", false, true},
  };
  std::string script = "Set Variable(SAME, x)\n";
  Records expected;
  for (const Condition& c : conditions) {
    script += std::string("Set Variable(LEFT, ") + c.left + ")\n" + "If(LEFT, " + c.operatorCode + ", " + c.right +
              ", " + (c.negate ? "TRUE" : "FALSE") + ")\n" + "  Record(@" + c.name + "-true, rec.dll)\n" +
              "Else\n" + "  Record(@" + c.name + "-false, rec.dll)\n" + "End\n";
    expected.push_back(std::string("@") + c.name + (c.expected ? "-true" : "-false"));
  }
  script +=
      "If(LEFT, 5)\n  Record(@defined, rec.dll)\nEnd\n"
      "If(NEVER_SET, 5)\n  Record(@undefined-is-defined, rec.dll)\nEnd\n";
  expected.push_back("@defined");

  SetupFolder setup;
  const SetupRun run = BuildAndRunSilently(setup, {.script = script});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.records, expected);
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

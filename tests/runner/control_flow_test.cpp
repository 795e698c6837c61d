// Scripts run end to end through the runner: which lines run is read from
// the TRACE variable the test "Trace" command appends to.
#include <gtest/gtest.h>

#include "engine/variables.h"
#include "runner_test_support.h"

namespace quorvex::testing {
namespace {

// Each helper builds a Line: a command name followed by its parameter texts, in the order the
// command reads them.
Line Set(Text name, Text value) { return {u"Set Variable", {std::move(name), std::move(value)}}; }
Line Trace(Text text) { return {u"Trace", {std::move(text)}}; }
// Count adds the amount to the named variable. The loops use it as a counter, so in WhileCountsUp
// N goes 1, 2, 3.
Line Add(Text name, Text amount) { return {u"Count", {std::move(name), std::move(amount)}}; }
// A fourth parameter of TRUE inverts the test, so While N 0 3 TRUE keeps looping while N is not 3.
Line Cond(Text command, Text variable, Text op, Text comparison, Text negate = u"FALSE") {
  return {std::move(command), {std::move(variable), std::move(op), std::move(comparison), std::move(negate)}};
}
Line If(Text variable, Text op, Text comparison, Text negate = u"FALSE") {
  return Cond(u"If", std::move(variable), std::move(op), std::move(comparison), std::move(negate));
}
// Else If gets no negation argument here and always passes the default FALSE.
Line ElseIf(Text variable, Text op, Text comparison) { return Cond(u"Else If", variable, op, comparison); }
Line Plain(Text command) { return {std::move(command), {}}; }
// A commented-out line never runs, and as CommentedBlockLinesAreNotCounted shows, its End or Else
// neither closes nor switches the open block.
Line Commented(Line line) {
  line.commentedOut = true;
  return line;
}
// Parameters are the loop variable, the delimiter text and the list, and each may be a reference.
// Empty items between delimiters are skipped, so "a,,b" gives a and b.
Line ForEach(Text variable, Text delimiter, Text list) {
  return {u"For Each", {std::move(variable), std::move(delimiter), std::move(list)}};
}

// One script and the TRACE text it must leave. Each Trace line that runs appends its expanded text
// and a semicolon, so the trace shows which lines ran and in what order.
struct FlowCase {
  const char* name;
  std::vector<Line> lines;
  const char16_t* trace;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const FlowCase& value, std::ostream* out) { *out << value.name; }

class ControlFlow : public ::testing::TestWithParam<FlowCase> {};

// Every case must also end as Completed and leave no block open. A skip that miscounted End, Wend,
// Until or Next would fail here even if the trace matched.
TEST_P(ControlFlow, RunsTheExpectedLines) {
  const FlowCase& flow = GetParam();
  const RunResult result = RunScript(flow.lines);
  EXPECT_EQ(result.outcome.end, RunEnd::Completed);
  EXPECT_EQ(GetVariable(u"TRACE"), Text(flow.trace));
  // Balanced blocks leave nothing open behind them.
  EXPECT_EQ(result.state.block.conditionalDepth, 0);
  EXPECT_TRUE(result.state.block.loops.empty());
  EXPECT_TRUE(result.state.block.forEach.empty());
}

// In ElseIfChainInsideLoopRunsOneBranchPerPass the While runs while N is not greater than 2, so N
// is 1, 2 and 3 inside the body. The If (N equals 5) fails each pass, the first Else If (N greater
// than 0) runs, and the second Else If is skipped although it is also true, giving
// pos1;pos2;pos3;. In GoToLabelJumpsForwardAndBack, DONE reaches done and Again reaches again, so
// label names match regardless of case.
const FlowCase kFlowCases[] = {
    {"CommentedLastLineDoesNotRun", {Trace(u"a"), Commented(Trace(u"b"))}, u"a;"},
    {"CommentedAndIgnoreLinesAreSteppedOver",
     {Trace(u"a"), Commented(Trace(u"x")), {u"Ignore", {u"y"}}, Trace(u"b")},
     u"a;b;"},
    {"TrueIfRunsItsBranchOnly",
     {Set(u"X", u"1"), If(u"X", u"0", u"1"), Trace(u"then"), Plain(u"Else"), Trace(u"else"), Plain(u"End"),
      Trace(u"after")},
     u"then;after;"},
    {"FalseIfRunsElse",
     {Set(u"X", u"1"), If(u"X", u"0", u"2"), Trace(u"then"), Plain(u"Else"), Trace(u"else"), Plain(u"End"),
      Trace(u"after")},
     u"else;after;"},
    {"FalseIfWithoutElseSkipsToEnd",
     {Set(u"X", u"1"), If(u"X", u"0", u"2"), Trace(u"then"), Plain(u"End"), Trace(u"after")},
     u"after;"},
    {"OnlyFirstTrueElseIfRuns",
     {Set(u"X", u"1"), If(u"X", u"0", u"2"), Trace(u"if"), ElseIf(u"X", u"0", u"1"), Trace(u"first"),
      ElseIf(u"X", u"4", u"1"), Trace(u"second"), Plain(u"Else"), Trace(u"else"), Plain(u"End"), Trace(u"after")},
     u"first;after;"},
    {"OnlyFirstTrueElseIfRunsNested",
     {Set(u"X", u"1"), If(u"X", u"0", u"1"), If(u"X", u"0", u"2"), Trace(u"if"), ElseIf(u"X", u"0", u"1"),
      Trace(u"first"), ElseIf(u"X", u"4", u"1"), Trace(u"second"), Plain(u"End"), Trace(u"outer"),
      ElseIf(u"X", u"0", u"1"), Trace(u"outer second"), Plain(u"End"), Trace(u"after")},
     u"first;outer;after;"},
    {"ElseIfChainInsideLoopRunsOneBranchPerPass",
     {Set(u"N", u"0"), Cond(u"While", u"N", u"2", u"2", u"TRUE"), Add(u"N", u"1"), If(u"N", u"0", u"5"),
      Trace(u"never"), ElseIf(u"N", u"2", u"0"), Trace(u"pos$N$"), ElseIf(u"N", u"2", u"0"), Trace(u"again"),
      Plain(u"End"), Plain(u"Wend")},
     u"pos1;pos2;pos3;"},
    {"SkipPassesNestedConditionals",
     {Set(u"X", u"1"), If(u"X", u"0", u"2"), If(u"X", u"0", u"1"), Trace(u"inner"), Plain(u"Else"),
      Trace(u"inner else"), Plain(u"End"), Plain(u"Else"), Trace(u"outer else"), Plain(u"End")},
     u"outer else;"},
    {"CommentedBlockLinesAreNotCounted",
     {Set(u"X", u"1"), If(u"X", u"0", u"2"), Commented(Plain(u"End")), Commented(Plain(u"Else")), Trace(u"x"),
      Plain(u"Else"), Trace(u"else"), Plain(u"End")},
     u"else;"},
    {"NegationAndReferenceOperand",
     {Set(u"X", u"abc"), If(u"$X$", u"4", u"ABC", u"TRUE"), Trace(u"negated"), Plain(u"Else"), Trace(u"plain"),
      Plain(u"End")},
     u"plain;"},
    {"OperatorFiveTestsDefinition",
     {Set(u"X", u""), If(u"X", u"5", u""), Trace(u"defined"), Plain(u"End"), If(u"$MISSING$", u"5", u""),
      Trace(u"missing"), Plain(u"End")},
     u"defined;"},
    {"OperandsAreExpanded",
     {Set(u"A", u"x"), {u"Set Variable", {u"B", u"$A$y", u"RAW"}}, Set(u"C", u"xy"), If(u"B", u"0", u"$C$"), Trace(u"equal"),
      Plain(u"End")},
     u"equal;"},
    {"WhileCountsUp",
     {Set(u"N", u"0"), Cond(u"While", u"N", u"0", u"3", u"TRUE"), Add(u"N", u"1"), Trace(u"$N$"), Plain(u"Wend"),
      Trace(u"after")},
     u"1;2;3;after;"},
    {"FalseWhileSkipsNestedLoops",
     {Set(u"N", u"0"), Cond(u"While", u"N", u"0", u"1"), ForEach(u"I", u",", u"a,b"), Trace(u"$I$"),
      Plain(u"Next"), Plain(u"Repeat"), Cond(u"Until", u"N", u"5", u""), Plain(u"Wend"), Trace(u"after")},
     u"after;"},
    {"ForEachSkipsEmptyItems",
     {ForEach(u"I", u",", u"a,,b"), Trace(u"$I$"), Plain(u"Next"), If(u"I", u"5", u""), Trace(u"kept"),
      Plain(u"End"), Trace(u"after")},
     u"a;b;after;"},
    {"ForEachOverEmptyListSkipsBody", {ForEach(u"I", u",", u""), Trace(u"body"), Plain(u"Next"), Trace(u"after")},
     u"after;"},
    {"ForEachWithLongDelimiterAndReferences",
     {Set(u"LIST", u"||x||||y||"), Set(u"SEP", u"||"), ForEach(u"$I$", u"$SEP$", u"$LIST$"), Trace(u"$I$"),
      Plain(u"Next")},
     u"x;y;"},
    {"NestedForEachLoops",
     {ForEach(u"I", u",", u"a,b"), ForEach(u"J", u";", u"1;2"), Trace(u"$I$$J$"), Plain(u"Next"), Plain(u"Next")},
     u"a1;a2;b1;b2;"},
    {"ContinueInRepeatSkipsUntil",
     {Set(u"N", u"0"), Plain(u"Repeat"), Add(u"N", u"1"), Trace(u"$N$"), If(u"N", u"0", u"1"), Plain(u"Continue"),
      Plain(u"End"), Cond(u"Until", u"N", u"2", u"0")},
     u"1;2;"},
    {"ContinueInWhileEvaluatesAgain",
     {Set(u"N", u"0"), Cond(u"While", u"N", u"2", u"2", u"TRUE"), Add(u"N", u"1"), If(u"N", u"0", u"2"),
      Plain(u"Continue"), Plain(u"End"), Trace(u"$N$"), Plain(u"Wend")},
     u"1;3;"},
    {"ContinueInForEachTakesNextItem",
     {ForEach(u"I", u",", u"a,b,c"), If(u"I", u"0", u"b"), Plain(u"Continue"), Plain(u"End"), Trace(u"$I$"),
      Plain(u"Next")},
     u"a;c;"},
    {"BreakLeavesWhileAfterFinishedRepeat",
     {Set(u"ONE", u"1"), Set(u"R", u"0"), Cond(u"While", u"ONE", u"0", u"1"), Plain(u"Repeat"), Add(u"R", u"1"),
      Cond(u"Until", u"R", u"2", u"1"), Trace(u"w$R$"), Plain(u"Break"), Trace(u"never"), Plain(u"Wend"),
      Trace(u"after")},
     u"w2;after;"},
    {"BreakFromConditionalInsideForEach",
     {ForEach(u"I", u",", u"a,b,c"), If(u"I", u"0", u"b"), Plain(u"Break"), Plain(u"End"), Trace(u"$I$"),
      Plain(u"Next"), If(u"I", u"5", u""), Trace(u"kept"), Plain(u"End"), Trace(u"after")},
     u"a;after;"},
    {"BreakLeavesOnlyInnermostLoop",
     {ForEach(u"I", u",", u"a,b"), Plain(u"Repeat"), Trace(u"$I$"), Plain(u"Break"), Cond(u"Until", u"I", u"5", u""),
      Plain(u"Next")},
     u"a;b;"},
    {"GoToLabelJumpsForwardAndBack",
     {Set(u"N", u"0"), {u"Label", {u"again"}}, Add(u"N", u"1"), Trace(u"$N$"), If(u"N", u"0", u"3"),
      {u"GoTo Label", {u"DONE"}}, Plain(u"End"), {u"GoTo Label", {u"Again"}}, {u"Label", {u"done"}},
      Trace(u"after")},
     u"1;2;3;after;"},
    {"TerminateInstallEndsRun", {Trace(u"a"), Plain(u"Terminate Install"), Trace(u"b")}, u"a;"},
    {"UnknownAndLabelLinesDoNothing",
     {Plain(u"Code Folding Region"), {u"Label", {u"L"}}, Plain(u"Compiler Variable End"), Plain(u"Comment"),
      Trace(u"a")},
     u"a;"},
};

// The fourth argument names each instance after FlowCase::name, so names must stay unique and be
// made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, ControlFlow, ::testing::ValuesIn(kFlowCases),
                         [](const ::testing::TestParamInfo<FlowCase>& info) { return info.param.name; });

// After a GoTo Label out of a While body, the lines at the label still run, but one While entry
// stays in the block state.
TEST(ControlFlowState, GoToOutOfWhileKeepsLoopEntry) {
  const RunResult result = RunScript({Set(u"ONE", u"1"), Cond(u"While", u"ONE", u"0", u"1"),
                                      {u"GoTo Label", {u"OUT"}}, Plain(u"Wend"), {u"Label", {u"OUT"}}, Trace(u"out")});
  EXPECT_EQ(GetVariable(u"TRACE"), u"out;");
  ASSERT_EQ(result.state.block.loops.size(), 1u);
  EXPECT_EQ(result.state.block.loops[0].kind, LoopKind::While);
}

// Unlike a loop entry, the open If's depth goes back to 0 after a GoTo from inside it.
TEST(ControlFlowState, GoToFromConditionalResetsDepth) {
  const RunResult result = RunScript({Set(u"ONE", u"1"), If(u"ONE", u"0", u"1"), {u"GoTo Label", {u"OUT"}},
                                      Plain(u"End"), {u"Label", {u"OUT"}}, Trace(u"out")});
  EXPECT_EQ(GetVariable(u"TRACE"), u"out;");
  EXPECT_EQ(result.state.block.conditionalDepth, 0);
}

// The second parameter names the result variable, either bare or as a reference like $RESULT$.
// Both forms store TRUE or FALSE.
TEST(ControlFlowState, EvaluateExpressionStoresResult) {
  RunScript({Set(u"A", u"1"), {u"Evaluate Expression", {u"$A$ = \"1\" and \"b\" > \"a\"", u"$RESULT$"}},
             {u"Evaluate Expression", {u"\"x\" = \"y\"", u"OTHER"}}});
  EXPECT_EQ(GetVariable(u"RESULT"), u"TRUE");
  EXPECT_EQ(GetVariable(u"OTHER"), u"FALSE");
}

// The command ends the run as Completed before the next line runs, so TRACE stays empty. Its
// parameter is expanded, and text that is not a number, or empty text, gives exit code 0.
TEST(ControlFlowState, TerminateWithExitCode) {
  struct Case {
    const char16_t* parameter;
    int32_t exitCode;
  };
  // $CODE$ expands to the 7 that the script's first line sets.
  for (const Case& test : {Case{u"42", 42}, Case{u"$CODE$", 7}, Case{u"abc", 0}, Case{u"", 0}}) {
    const RunResult result = RunScript(
        {Set(u"CODE", u"7"), {u"Terminate with Exit Code", {test.parameter}}, Trace(u"never")});
    EXPECT_EQ(result.outcome.exitCode, test.exitCode) << TextToUtf8(test.parameter);
    EXPECT_EQ(result.outcome.end, RunEnd::Completed);
    EXPECT_EQ(GetVariable(u"TRACE"), u"");
  }
}

}  // namespace
}  // namespace quorvex::testing

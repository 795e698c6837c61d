/*
 * Tests the script compile check by building scripts from Line values, running CompileScript
 * against StandardCommandTable and checking the result it returns. A parameterized suite feeds a
 * table of malformed scripts, each giving the exact expected message and the zero-based index of
 * the line where the first violation is reported. Other tests check that well-formed scripts pass
 * and that compiling declares script and built-in variables without overwriting existing values.
 * They also check that compiling fills one action state per line. Every compile goes through
 * ClearAll first, so the variable state left by one script does not carry into the next.
 */
#include <gtest/gtest.h>

#include "bootstrap/command_table.h"
#include "engine/compile_check.h"
#include "engine/variables.h"
#include "runner_test_support.h"

namespace quorvex::testing {
namespace {

constexpr size_t kAtEnd = static_cast<size_t>(-1);

// Builds a Line from a command name and its parameters; the parameters default to none.
Line L(Text command, std::vector<Text> parameters = {}) { return {std::move(command), std::move(parameters)}; }
// Returns a copy with commentedOut set; the tests expect the check to ignore such lines for
// structure, labels, required variables and declarations.
Line Commented(Line line) {
  line.commentedOut = true;
  return line;
}
// Condition lines test variable TITLE with operator "0" against "x"; TITLE is one of the names the
// check declares, so these lines pass the undefined-variable check.
Line If(Text variable = u"TITLE") { return L(u"If", {std::move(variable), u"0", u"x"}); }
Line While() { return L(u"While", {u"TITLE", u"0", u"x"}); }
Line Until() { return L(u"Until", {u"TITLE", u"0", u"x"}); }
// The loop variable is a parameter so nested loops can use distinct or colliding names.
Line ForEach(Text variable) { return L(u"For Each", {std::move(variable), u",", u"a,b"}); }

// Clears variables before compiling, because compiling declares variables and the
// undefined-variable checks depend on what already exists.
CompileCheckResult Check(const std::vector<Line>& lines) {
  ClearAll();
  return CompileScript(MakeImage(lines), StandardCommandTable());
}

// One failing script: the test name, its lines, the expected message and the index of the reported
// line, or kAtEnd.
struct Violation {
  const char* name;
  std::vector<Line> lines;
  const char16_t* message;
  size_t line;  // kAtEnd: after the last line
};

// Lets gtest print a parameter by its name instead of by its raw bytes.
void PrintTo(const Violation& value, std::ostream* out) { *out << value.name; }

class CompileCheckViolation : public ::testing::TestWithParam<Violation> {};

// Only the first violation is checked; later faults in the same script are not reported.
TEST_P(CompileCheckViolation, ReportsFirstViolation) {
  const Violation& violation = GetParam();
  const CompileCheckResult result = Check(violation.lines);
  EXPECT_FALSE(result.succeeded);
  EXPECT_EQ(result.message, Text(violation.message));
  EXPECT_EQ(result.line, violation.line == kAtEnd ? violation.lines.size() : violation.line);
}

// Indices are zero-based: in IfClosedInsideLoop, Wend at index 2 fails because the innermost open
// block is the If at index 1. ForEachVariableReused treats "I" and "$i$" as the same name, and
// LabelRedefined treats "Start" and "START" the same, so the test expects names to be compared
// without dollar signs and without regard to case. The messages report names in upper case.
const Violation kViolations[] = {
    {"EndWithoutIf", {L(u"End")}, u"IF conditional closed outside of IF conditional scope", 0},
    {"IfClosedInsideLoop", {While(), If(), L(u"Wend"), L(u"End")},
     u"WHILE loop closed outside of CONDITIONAL or REPEAT or FOR EACH loop scope", 2},
    {"EndInsideLoopOpenedInIf", {If(), While(), L(u"End"), L(u"Wend")},
     u"IF conditional closed outside of LOOP scope", 2},
    {"WendWithoutWhile", {L(u"Wend")}, u"WHILE loop closed outside of WHILE loop scope", 0},
    {"UntilWithoutRepeat", {Until()}, u"REPEAT loop closed outside of REPEAT loop scope", 0},
    {"UntilAcrossWhile", {L(u"Repeat"), While(), Until(), L(u"Wend")},
     u"REPEAT loop closed outside of CONDITIONAL or WHILE or FOR EACH loop scope", 2},
    {"NextWithoutForEach", {L(u"Next")}, u"FOR EACH loop closed outside of FOR EACH loop scope", 0},
    {"NextAcrossRepeat", {ForEach(u"I"), L(u"Repeat"), L(u"Next"), Until()},
     u"FOR EACH loop closed outside of CONDITIONAL or REPEAT or WHILE loop scope", 2},
    {"ForEachVariableReused", {ForEach(u"I"), ForEach(u"$i$"), L(u"Next"), L(u"Next")},
     u"FOR EACH variable re-used inside nested FOR EACH loop", 1},
    {"BreakOutsideLoop", {If(), L(u"Break"), L(u"End")}, u"Break not allowed outside of LOOP scope", 1},
    {"ContinueOutsideLoop", {L(u"Continue")}, u"Continue not allowed outside of LOOP scope", 0},
    {"LabelInsideConditional", {If(), L(u"Label", {u"A"}), L(u"End")},
     u"LABEL statements cannot be nested inside loops/conditionals", 1},
    {"LabelInsideWizardLoop", {L(u"Wizard Loop"), L(u"Label", {u"A"}), L(u"End")},
     u"LABEL statements cannot be nested inside loops/conditionals", 1},
    {"MissingEnd", {If(), If(), L(u"End")}, u"Insufficient END statements", kAtEnd},
    {"MissingWend", {While()}, u"Insufficient WEND statements", kAtEnd},
    {"MissingUntil", {L(u"Repeat")}, u"Insufficient UNTIL statements", kAtEnd},
    {"MissingNext", {ForEach(u"I")}, u"Insufficient NEXT statements", kAtEnd},
    {"LabelRedefined", {L(u"Label", {u"Start"}), L(u"Label", {u"START"})}, u"LABEL re-defined: START", 1},
    {"LabelUndefined", {L(u"Label", {u"A"}), L(u"GoTo Label", {u"b"})}, u"LABEL undefined: B", 1},
    {"ResultVariableRequired", {L(u"Read Registry", {u""})}, u"Variable required", 0},
    {"SetVariableNeedsName", {L(u"Set Variable", {u"", u"x"})}, u"Variable required", 0},
    {"MathematicsNeedsResult", {L(u"Mathematics", {u"1", u"2", u"1", u""})}, u"Variable required", 0},
    {"ParseStringNeedsOneResult", {L(u"Parse String", {u"a", u"b", u"", u""})}, u"Variable required", 0},
    {"SystemRestoreNeedsResultWhenEnabled", {L(u"System Restore", {u"TRUE", u"x", u""})}, u"Variable required", 0},
    {"ReadFromTextFileNeedsSecond", {L(u"Read from Text File", {u"f", u"", u"R"})}, u"Variable required", 0},
    {"WebMediaBlockIllegalName", {L(u"Web Media Block", {u"a:b", u"http://x"})},
     u"Web Media Block name must be a legal file name", 0},
    {"WebMediaBlockWithoutUrl", {L(u"Web Media Block", {u"block", u""})},
     u"Web Media Block must have at least one download URL", 0},
    {"DeleteFilesWithoutMode", {L(u"Delete Files", {u"C:\\x", u"*.*", u"FALSE", u"FALSE"})},
     u"At least one delete mode must be selected", 0},
    {"InstallFilesWithoutTarget", {L(u"Install Files", {u"*.*", u"", u""})},
     u"A target folder must be specified for files that are being installed.\r"
     u"The value $TARGETDIR$ represents the destination folder chosen by the user.",
     0},
    {"DisplayDialogWithoutName", {L(u"Display Dialog", {u"", u"RESULT"})}, u"Dialog name not specified", 0},
    {"DisplayDialogUndefinedBinding", {L(u"Display Dialog", {u"Welcome", u"RESULT", u"", u"$NOPE$"})},
     u"Variable not defined: NOPE", 0},
    {"ConvertCaseUndefinedSource", {L(u"Convert Case", {u"$NOPE$", u"1"})}, u"Variable not defined: NOPE", 0},
    {"ReplaceStringUndefinedSource", {L(u"Replace String", {u"NOPE", u"a", u"b"})}, u"Variable not defined: NOPE",
     0},
    {"ExpressionSyntax", {L(u"Evaluate Expression", {u"\"a\" = ", u"R"})},
     u"Syntax error in expression. Please review the help topic \"Evaluate Expression\" for the correct syntax.",
     0},
    {"ExpressionNeedsResult", {L(u"Evaluate Expression", {u"\"a\" = \"a\"", u""})}, u"Variable required", 0},
    {"ConditionNeedsVariable", {L(u"If", {u"", u"0", u"x"}), L(u"End")}, u"Variable required", 0},
    {"ConditionUndefinedVariable", {L(u"If", {u"NOPE", u"0", u"x"}), L(u"End")}, u"Variable not defined: NOPE", 0},
    {"ConditionUndefinedComparison", {While(), L(u"Wend"), L(u"While", {u"TITLE", u"0", u"$NOPE$"}), L(u"Wend")},
     u"Variable not defined: NOPE", 2},
    {"StatementInWizardLoop", {L(u"Wizard Loop"), L(u"Display Dialog", {u"A"}), L(u"Trace", {u"x"}), L(u"End")},
     u"Statements other than DISPLAY DIALOG not allowed inside WIZARD LOOP", 2},
};

// The generator uses each Violation name as the test name, so the names must stay unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(Scripts, CompileCheckViolation, ::testing::ValuesIn(kViolations),
                         [](const ::testing::TestParamInfo<Violation>& info) { return info.param.name; });

// Covers an empty script, deep nesting with Break and Continue, a wizard loop holding only allowed
// lines, commented-out lines and a variable used before its assignment. It also covers optional
// results that are left empty.
TEST(CompileCheck, AcceptsWellFormedScripts) {
  const std::vector<std::vector<Line>> scripts = {
      {},
      {L(u"Label", {u"top"}), If(), While(), L(u"Repeat"), ForEach(u"I"), ForEach(u"J"), L(u"Break"),
       L(u"Next"), L(u"Continue"), L(u"Next"), Until(), L(u"Wend"), L(u"Else"), L(u"End"), L(u"GoTo Label", {u"TOP"})},
      // A wizard loop inside a conditional, with the allowed lines only.
      {If(), L(u"Wizard Loop"), L(u"Display Dialog", {u"A", u"R"}), L(u"Comment"), L(u"Ignore"), L(u"End"),
       L(u"End")},
      // Commented-out lines take no part.
      {Commented(L(u"End")), Commented(L(u"Label", {u"A"})), L(u"Label", {u"A"}), Commented(L(u"Wend")),
       Commented(L(u"Read Registry", {u""}))},
      // Operator "5" asks whether a variable exists, so it may be undefined.
      {L(u"If", {u"$NOPE$", u"5", u""}), L(u"End")},
      // A variable used before the line that assigns it, as loops and jumps do.
      {L(u"If", {u"DONE", u"0", u"$LATER$"}), L(u"End"), L(u"Set Variable", {u"DONE", u"x"}),
       L(u"Read Registry", {u"$LATER$"})},
      {L(u"Mathematics", {u"1", u"2", u"13", u""}), L(u"Parse String", {u"a", u"b", u"", u"R"}),
       L(u"System Restore", {u"FALSE", u"x", u""}), L(u"Web Media Block", {u"", u""}),
       L(u"Delete Files", {u"C:\\x", u"*.*", u"FALSE", u"TRUE"})},
  };
  // The script index is printed on failure, along with the message and line returned.
  for (size_t i = 0; i < scripts.size(); ++i) {
    const CompileCheckResult result = Check(scripts[i]);
    EXPECT_TRUE(result.succeeded) << i << ": " << TextToUtf8(result.message) << " at " << result.line;
    EXPECT_EQ(result.message, u"Script compiled successfully");
  }
}

// The test expects names from result parameters to be declared in upper case without dollar signs,
// e.g. "$RegResult$" becomes REGRESULT.
TEST(CompileCheck, DeclaresVariables) {
  const CompileCheckResult result =
      Check({L(u"Read Registry", {u"$RegResult$"}), L(u"Get Environment", {u"PATH", u"envValue"}),
             L(u"Set Variable", {u"kept$ZARP$ZARP$TRUE", u"x"}), L(u"Set Variable", {u"other$ZARP$ZARP$FALSE"}),
             Commented(L(u"Read Registry", {u"SKIPPED"}))});
  ASSERT_TRUE(result.succeeded);
  // For a Set Variable name, only the text before "$ZARP$ZARP$" is expected to be declared,
  // whether the name ends in TRUE or FALSE. TITLE and NATIVE_OLDLOG are expected to exist although
  // no line names them.
  for (const TextView name : {u"REGRESULT", u"ENVVALUE", u"KEPT", u"OTHER", u"TITLE", u"NATIVE_OLDLOG"}) {
    EXPECT_TRUE(VariableExists(name)) << TextToUtf8(name);
  }
  // A commented-out Read Registry declares nothing, and the full suffixed name is never declared.
  EXPECT_FALSE(VariableExists(u"SKIPPED"));
  EXPECT_FALSE(VariableExists(u"OTHER$ZARP$ZARP$FALSE"));
  // Built-in defaults the check is expected to set when the names are absent.
  EXPECT_EQ(GetVariable(u"NATIVE_ROLLBACK"), u"TRUE");
  EXPECT_EQ(GetVariable(u"NATIVE_ERROR"), u"PROMPT");
  EXPECT_EQ(GetVariable(u"NATIVE_PROGRESS"), u"0");
  EXPECT_EQ(GetVariable(u"ZARP_TIMEOUT"), u"FALSE");
  EXPECT_EQ(GetVariable(u"TARGETDIR"), u"");
}

// Variables set before compiling keep their values, so declaring only adds names that are missing.
TEST(CompileCheck, DeclaringKeepsExistingValues) {
  ClearAll();
  SetVariable(u"NATIVE_ERROR", u"ABORT", u"Test");
  SetVariable(u"REGRESULT", u"before", u"Test");
  ASSERT_TRUE(CompileScript(MakeImage({L(u"Read Registry", {u"REGRESULT"})}), StandardCommandTable()).succeeded);
  EXPECT_EQ(GetVariable(u"NATIVE_ERROR"), u"ABORT");
  EXPECT_EQ(GetVariable(u"REGRESULT"), u"before");
}

// The test expects one action state per line, commented lines included, with SKIP for Set Variable
// and Delete Files Recursive and FALSE for the others here.
TEST(CompileCheck, MarksInstallationCommandsInActionStates) {
  const CompileCheckResult result = Check({L(u"Write Registry"), L(u"Set Variable", {u"A"}),
                                           Commented(L(u"Install Files", {u"", u"", u"x"})),
                                           L(u"Configure Service Failure"), L(u"Delete Files Recursive")});
  ASSERT_TRUE(result.succeeded);
  const std::vector<Text> expected = {u"FALSE", u"SKIP", u"FALSE", u"FALSE", u"SKIP"};
  EXPECT_EQ(result.actionStates, expected);
}

}  // namespace
}  // namespace quorvex::testing

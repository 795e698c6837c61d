/*
 * Checks EvaluateExpression, which compares quoted operands: as integers when both are integers,
 * and otherwise by UTF-16 code units. Comparisons are joined with lower-case and and or, evaluated
 * left to right. It returns TRUE, FALSE, ERROR, or empty for a blank expression. ExpressionIsValid
 * accepts $NAME$ references as operands.
 */
#include "engine/expression.h"

#include <gtest/gtest.h>

#include "engine/engine_error.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

// With no precedence between and and or, "1"="2" and "1"="2" or "1"="1" reads as (false and false)
// or true, giving TRUE.
TEST(Expression, EvaluatesTheGrammar) {
  struct Case {
    const char16_t* expression;
    const char16_t* result;
  } cases[] = {
      {u"(\"5\" = \"5\") and (\"a\" < \"b\")", u"TRUE"},
      {u"\"10\" > \"9\"", u"TRUE"},      // integers
      {u"\"10\" > \"9x\"", u"FALSE"},    // text order
      {u"\"-3\" < \"+2\"", u"TRUE"},
      {u"\"007\" = \"7\"", u"TRUE"},
      {u"\"A\" = \"a\"", u"FALSE"},      // case-sensitive
      {u"\"a\" <> \"b\"", u"TRUE"},
      {u"\"b\" <= \"b\"", u"TRUE"},
      {u"\"b\" >= \"c\"", u"FALSE"},
      {u"\"1\"=\"1\" or \"1\"=\"2\" and \"1\"=\"2\"", u"FALSE"},  // (true or false) and false
      {u"\"1\"=\"2\" and \"1\"=\"2\" or \"1\"=\"1\"", u"TRUE"},
      {u"((\"1\"=\"1\"))", u"TRUE"},
      {u"\"say \"\"hi\"\"\" = \"say \"\"hi\"\"\"", u"TRUE"},
      {u"\"\u00E9\" > \"z\"", u"TRUE"},  // UTF-16 code units
      {u"\"5\" == \"5\"", u"ERROR"},
      {u"", u""},
      {u"   ", u""},
      {u"\"1\"=\"1\" AND \"1\"=\"1\"", u"ERROR"},  // operator words are lower case
      {u"\"1\"=\"1\" xor \"1\"=\"1\"", u"ERROR"},
      {u"\"unclosed = \"x\"", u"ERROR"},
      {u"\"a\" = \"a\")", u"ERROR"},
      {u"(\"a\" = \"a\"", u"ERROR"},
      {u"a = b", u"ERROR"},
      {u"\"a\" = ", u"ERROR"},
  };
  for (const auto& c : cases) EXPECT_EQ(EvaluateExpression(c.expression), c.result) << TextToUtf8(c.expression);
}

TEST(Expression, OversizedIntegersRaiseAConversionError) {
  // 2147483648 is one past the largest 32-bit signed integer, so conversion throws instead of
  // giving ERROR.
  EXPECT_THROW(EvaluateExpression(u"\"2147483648\" > \"1\""), EConvertError);
  EXPECT_THROW(EvaluateExpression(u"\"1\" < \"-2147483649\""), EConvertError);
  EXPECT_EQ(EvaluateExpression(u"\"2147483647\" > \"-2147483648\""), u"TRUE");
  // Only two integers are converted; against text the digits compare as text.
  EXPECT_EQ(EvaluateExpression(u"\"99999999999\" < \"a\""), u"TRUE");
}

TEST(Expression, DeepNestingIsAnErrorNotACrash) {
  // 100000 nested parentheses must give ERROR rather than a crash, while 100 still evaluate.
  const Text deep = Text(100000, u'(') + u"\"1\"=\"1\"" + Text(100000, u')');
  EXPECT_EQ(EvaluateExpression(deep), u"ERROR");
  const Text fine = Text(100, u'(') + u"\"1\"=\"1\"" + Text(100, u')');
  EXPECT_EQ(EvaluateExpression(fine), u"TRUE");
}

TEST(Expression, ValidityCheckReadsReferencesAsLiterals) {
  EXPECT_TRUE(ExpressionIsValid(u"$A$ >= \"3\""));
  EXPECT_TRUE(ExpressionIsValid(u"($A$ = $B$) or ($C$ <> \"x\")"));
  EXPECT_FALSE(ExpressionIsValid(u"$A$ => \"3\""));
  EXPECT_FALSE(ExpressionIsValid(u"$A$ = \"3\" and"));
}

TEST(Expression, ScriptExpressionAfterQuotedExpansion) {
  ClearAll();
  SetVariable(u"A", u"3", u"Test");
  // The TRUE result shows that the expansion put A's value in quotes; a bare operand would be an
  // ERROR, as a = b shows.
  EXPECT_EQ(EvaluateExpression(ExpandVariablesQuoted(u"$A$ >= \"3\"")), u"TRUE");
  SetVariable(u"A", u"2", u"Test");
  EXPECT_EQ(EvaluateExpression(ExpandVariablesQuoted(u"$A$ >= \"3\"")), u"FALSE");
  // Clears the shared variables again so that later tests start empty.
  ClearAll();
}

}  // namespace
}  // namespace quorvex

// The boolean expression evaluator behind "Evaluate Expression" and the
// compile check. An expression compares quoted literals with = <> < <= > >=
// and joins comparisons with "and" / "or" (lower case, equal precedence, left
// to right), with parentheses for grouping.
#pragma once

#include "platform/text.h"

namespace quorvex {

// "TRUE", "FALSE", "ERROR" (the text is not a well-formed expression), or ""
// for an empty expression. Two integer literals that do not fit 32 bits
// throw EConvertError.
Text EvaluateExpression(TextView text);

// Each "$" is taken as a double quote, so $NAME$ references read as literals;
// valid unless the evaluation gives "ERROR".
bool ExpressionIsValid(TextView text);

}  // namespace quorvex

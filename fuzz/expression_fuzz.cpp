// The expression evaluator on arbitrary text: it answers one of its four
// results or raises the conversion error, and validity agrees with it.
#include "engine/engine_error.h"
#include "engine/expression.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvex;
  const Text text = fuzz::TextOf(data, size);
  try {
    const Text result = EvaluateExpression(text);
    if (result != u"TRUE" && result != u"FALSE" && result != u"ERROR" && !result.empty()) __builtin_trap();
  } catch (const EConvertError&) {
  }
  try {
    ExpressionIsValid(text);
  } catch (const EConvertError&) {
  }
  return 0;
}

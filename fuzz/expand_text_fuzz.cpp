// ExpandText and the value helpers on arbitrary text and variables: the
// first line of the input defines variables (NAME=VALUE;...), the rest is
// expanded. Expansion must end, stay within its bound, and leave text
// without any "$" unchanged.
#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvex;
  const Text input = fuzz::TextOf(data, size);
  const size_t split = input.find(u'\n');
  const TextView definitions = split == Text::npos ? TextView() : TextView(input).substr(0, split);
  const TextView text = split == Text::npos ? TextView(input) : TextView(input).substr(split + 1);

  ClearAll();
  size_t start = 0;
  while (start < definitions.size()) {
    size_t end = definitions.find(u';', start);
    if (end == TextView::npos) end = definitions.size();
    const TextView definition = definitions.substr(start, end - start);
    const size_t equals = definition.find(u'=');
    if (equals != TextView::npos) SetVariable(definition.substr(0, equals), definition.substr(equals + 1), u"Fuzz");
    start = end + 1;
  }

  const Text expanded = ExpandVariables(text);
  if (expanded.size() > TVariableManager::kMaxExpandedLength && expanded.size() > text.size()) __builtin_trap();
  if (text.find(u'$') == TextView::npos && expanded != text) __builtin_trap();
  ExpandVariablesQuoted(text);
  ExpandPath(text);
  GetExpandedVariable(text);
  NormalizeCommaText(text);
  TextToNewlines(NewlinesToText(text));
  return 0;
}

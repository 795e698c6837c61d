// Comma text on arbitrary input: whatever a list decodes to encodes back to
// text that decodes to the same list.
#include "engine/comma_text.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvex;
  const std::vector<Text> items = DecodeCommaText(fuzz::TextOf(data, size));
  if (DecodeCommaText(EncodeCommaText(items)) != items) __builtin_trap();
  return 0;
}

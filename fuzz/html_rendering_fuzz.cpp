// The HTML page a setup shows, rendered as rich text on arbitrary input: the
// result is always one closed RTF group of 7-bit text, every brace of the
// page's own text escaped; its links in order, each a non-empty span.
#include "fuzz_input.h"
#include "wizard/html_rendering.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvex;
  const RenderedHtml rendered = RenderHtml(fuzz::TextOf(data, size));
  const std::string& rtf = rendered.rtf;
  long previousEnd = 0;
  for (const HtmlLinkSpan& link : rendered.links) {
    if (link.start < previousEnd || link.end <= link.start) __builtin_trap();
    previousEnd = link.end;
  }
  if (rtf.rfind("{\\rtf1", 0) != 0 || rtf.back() != '}') __builtin_trap();
  int depth = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(rtf[i]);
    if (c >= 0x80) __builtin_trap();
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}' && --depth < 0) __builtin_trap();
  }
  if (depth != 0) __builtin_trap();
  return 0;
}

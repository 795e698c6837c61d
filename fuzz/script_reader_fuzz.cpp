// The compiled-script reader on arbitrary bytes: it either returns an image
// whose per-line lists agree, or throws EScriptReadError, and every look-up
// on an image it returned stays in bounds.
#include "engine/engine_error.h"
#include "engine/script/script_reader.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvex;
  try {
    const ScriptImage image = ReadScriptImage(fuzz::Bytes(data, size));
    if (image.LineKeys.Size() != image.LineCount() || image.LineFlags.size() != image.LineCount() ||
        image.SourceMap.size() != image.LineCount() || image.IncludeDepths.size() != image.LineCount()) {
      __builtin_trap();
    }
    for (size_t line = 0; line < image.LineCount(); ++line) {
      try {
        GetParameter(image, image.LineKeys[line], 1);
        GetCommandHeader(image, line);
      } catch (const EEngineError&) {
        // past the end of the parameters, or no header: both are reported errors
      }
      SourcePositionOf(image, line);
      IncludeInfoOf(image, line);
    }
    image.Settings.ExpandSettings(image.Title);
  } catch (const EScriptReadError&) {
  }
  return 0;
}

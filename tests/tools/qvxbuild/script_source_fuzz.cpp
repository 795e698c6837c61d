// The script source compiler on arbitrary text: it either reports faults
// (each with a message) or gives a script that the engine's writer accepts
// and its reader reads back with the same commands and parameters.
#include "engine/script/script_image.h"
#include "engine/script/script_reader.h"
#include "qvxbuild/core/setup_compiler.h"
#include "tests/tools/qvxbuild/builder_test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvex;
  using namespace quorvex::builder;
  testing::MemorySourceFiles files;
  files.Add("proj/setup.qvs", std::string(reinterpret_cast<const char*>(data), size));
  files.Add("proj/inc.qvs", "Comment(included)\nInclude Script(inc.qvs)\n");  // includes itself
  files.Add("proj/a.txt", "a");
  files.Add("proj/d/b.txt", "b");
  testing::CountingRandomSource random;
  const BuildResult result = CompileSetupSource(u"proj/setup.qvs", files, random);
  if (!result.setup) {
    if (result.errors.empty()) __builtin_trap();
    for (const SourceError& error : result.errors) {
      if (error.message.empty()) __builtin_trap();
    }
    return 0;
  }
  const CompiledScript& script = result.setup->script;
  const ScriptImage image = ReadScriptImage(WriteCompiledScript(script));
  if (image.LineCount() != script.lines.size()) __builtin_trap();
  for (size_t i = 0; i < script.lines.size(); ++i) {
    const CompiledScriptLine& line = script.lines[i];
    if (image.Commands[i] != line.command) __builtin_trap();
    for (size_t n = 0; n < line.parameters.size(); ++n) {
      if (GetParameter(image, line.lineKey, static_cast<int>(n + 1)) != line.parameters[n]) __builtin_trap();
    }
  }
  return 0;
}

// Reading a compiled script of 100,000 lines, against merely reading the same
// file and splitting it into lines, in the same run.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench_harness.h"
#include "engine/script/script_reader.h"
#include "engine/script/script_writer.h"

namespace quorvex {
namespace {

Text GuidText(uint32_t n) {
  char buffer[40];
  // The multiplication wraps in 32 bits and scatters consecutive n over the first group, while the
  // last group holds n itself in hex, so different n give different texts.
  std::snprintf(buffer, sizeof buffer, "{%08X-1234-4321-ABCD-%012X}", n * 2654435761u, n);
  return AsciiText(buffer);
}

// A script shaped like real ones: most lines carry two to five parameters of
// variable references, paths and messages; some have none.
CompiledScript LargeScript(size_t lineCount) {
  static const char16_t* commands[] = {u"Set Variable", u"If", u"End", u"Install Files", u"Write Registry",
                                       u"Display Dialog", u"Mathematics", u"Comment"};
  static const char16_t* parameters[] = {u"TARGETDIR", u"$PROGRAMFILES$\\$TITLE$\\", u"TRUE", u"",
                                         u"Installing $PRODUCTNAME$ \u2013 please wait", u"HKEY_LOCAL_MACHINE",
                                         u"Software\\Tellamor\\Demo", u"1", u"$COUNTER$ + 1"};
  CompiledScript script;
  script.productCode = GuidText(1);
  script.title = u"Benchmark";
  script.revisionCode = GuidText(2);
  for (size_t i = 0; i < lineCount; ++i) {
    CompiledScriptLine line;
    line.command = commands[i % 8];
    // Keys start at 10, so they never repeat the product code (1) or the revision code (2).
    line.lineKey = GuidText(static_cast<uint32_t>(i + 10));
    // End and Comment lines (i % 8 of 2 or 7) get no parameters; the others get 2 + i % 4, so i =
    // 0 gets 2 and i = 3 gets 5.
    const size_t count = (i % 8 == 2 || i % 8 == 7) ? 0 : 2 + i % 4;
    // Picks entry (i + 3n) % 9; for i = 1 this takes entries 1, 4 and 7.
    for (size_t n = 0; n < count; ++n) line.parameters.push_back(parameters[(i + n * 3) % 9]);
    line.sourceFile = u"C:\\Projects\\Benchmark\\setup.qvs";
    line.sourceLine = static_cast<int64_t>(i);
    script.lines.push_back(std::move(line));
  }
  return script;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  // The string is sized from the file's length first, so one read fills it.
  std::string bytes(std::filesystem::file_size(path), '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

}  // namespace
}  // namespace quorvex

int main() {
  using namespace quorvex;
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "quorvex-bench-script.tmp";
  {
    const std::string text = WriteCompiledScript(LargeScript(100000));
    std::ofstream(path, std::ios::binary) << text;
    std::printf("compiled script: 100000 lines, %zu bytes\n", text.size());
  }
  const bench::Figure baseline = bench::Measure([&] {
    const std::string bytes = ReadWholeFile(path);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = bytes.find('\n'); end != std::string::npos; end = bytes.find('\n', start)) {
      // A line ending in CRLF loses its \r, so "ab\r\n" gives "ab", the same lines a CRLF-aware
      // split would give.
      lines.emplace_back(bytes, start, end - start - (end > start && bytes[end - 1] == '\r'));
      start = end + 1;
    }
    bench::KeepAlive(lines);
  }, 3.0);
  const bench::Figure reader = bench::Measure([&] {
    const ScriptImage image = ReadScriptImage(ReadWholeFile(path));
    bench::KeepAlive(image);
  }, 3.0);
  bench::Report("read file and split lines (baseline)", baseline);
  // The baseline figure is passed in for comparison with the reader's figure.
  bench::Report("read file into ScriptImage", reader, &baseline);
  std::filesystem::remove(path);
  return 0;
}

// The native log's reader on arbitrary bytes. The input holds the four files
// (elements, data, weight, bitness) separated by NUL bytes; fewer parts
// leave the last files missing. Whatever the files hold:
//   - an element that reaches the replay is one the reader parsed whole: it
//     writes back to lines that read as the same element, and nothing the
//     reader could not use is ever handed to the executors;
//   - the writer appends after any damage: an element logged next reads
//     back whole as the log's last entry.
#include <string>
#include <vector>

#include "engine/variables.h"
#include "fuzz_input.h"
#include "native/native_log.h"
#include "tests/native/memory_log_files.h"

namespace {

using namespace quorvex;

class CheckingHost final : public UndoReplayHost {
 public:
  void BeginReplay(uint64_t) override {}
  void EndReplay() override {}
  UndoStepResult Undo(const UndoElement& element, bool) override {
    const auto lines = EncodeLogEntry(element, element.bitness);
    if (!lines || DecodeLogEntry(*lines) != LogEntry{element}) __builtin_trap();
    return {};
  }
  bool NativeProgress(TextView, uint64_t) override { return true; }
  void WriteLogLine(TextView) override {}
};

std::vector<std::string> Parts(std::string_view bytes) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (parts.size() < 4) {
    const size_t end = bytes.find('\0', start);
    parts.emplace_back(bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = Parts(fuzz::Bytes(data, size));
  const auto part = [&](size_t i) { return i < parts.size() ? std::optional<std::string>(parts[i]) : std::nullopt; };

  const NativeLogContents contents = ReadNativeLog(NativeLogBytes{part(0), part(1), part(2), part(3)});
  CheckingHost host;
  for (const ReplayScope scope : {ReplayScope::Everything, ReplayScope::InterruptedRuns}) {
    ReplayUndoElements(SelectForReplay(contents, scope, u"{FUZZ}.1"), false, host);
  }

  // The same bytes as the files on a disk, and a new run appending to them.
  ClearAll();
  testing::MemoryLogFiles files;
  const Text base = u"C:\\Log\\{PRODUCT}";
  files.folders = {u"C:\\", u"C:\\Log\\"};
  const NativeLogPaths paths = NativeLogPathsOf(base);
  const Text names[] = {paths.elements, paths.data, paths.weight, paths.bitness};
  for (size_t i = 0; i < parts.size(); ++i) files.files[names[i]] = parts[i];
  TNativeLog log(files, [&] { return base; }, u"{FUZZ}");
  const UndoElement element = MakeUndoElement(DeleteFile{u"C:\\App\\new.dll"}, BitnessMode::X64);
  if (!log.LogBeforeChange(element)) __builtin_trap();
  const std::vector<LogEntry> after = log.Read(base).entries;
  if (after.size() < 2 || after.back() != LogEntry{element} || after[after.size() - 2] != LogEntry{RunStartMarker{u"{FUZZ}.1"}}) {
    __builtin_trap();
  }
  return 0;
}

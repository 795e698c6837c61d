#include "native/recording_file_sizes_windows.h"

#include <windows.h>

#include "commands/command_services.h"
#include "commands/file_enumeration.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

class FileSizes final : public RecordingFileSizes {
 public:
  // The files are listed as "Find All Files" lists them, in the file-system
  // view of the bitness mode; a file that cannot be read counts as empty.
  uint64_t MatchingFilesSize(EngineState& engine, TextView folder, TextView mask, bool recursive) override {
    CommandSystem& system = engine.services.Require<CommandSystem>(u"machine service for measuring files");
    const auto view = system.EnterFileSystemView(engine);
    const PathToOpen pathToOpen = [&view](TextView path) { return view->Path(path); };
    Text pattern(folder);
    if (pattern.empty() || pattern.back() != u'\\') pattern.push_back(u'\\');
    pattern += mask;
    uint64_t total = 0;
    for (const Text& file : EnumerateFiles(pattern, recursive, false, pathToOpen)) {
      WIN32_FILE_ATTRIBUTE_DATA data{};
      if (!GetFileAttributesExW(Wide(view->Path(file)), GetFileExInfoStandard, &data)) continue;
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      total += (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    }
    return total;
  }
};

}  // namespace

RecordingFileSizes& WindowsRecordingFileSizes() {
  static FileSizes sizes;
  return sizes;
}

}  // namespace quorvex

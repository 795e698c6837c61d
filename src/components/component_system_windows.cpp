/*
 * Implements ComponentSystem over Win32 calls, delegating reading and writing to the shared file
 * helpers. Engine errors from writing come back as returned messages instead of exceptions.
 * WindowsComponentSystem hands out one stateless instance for the process.
 */
#include "components/component_system_windows.h"

#include <windows.h>

#include <limits>

#include "commands/file_content.h"
#include "engine/engine_error.h"
#include "platform/find_handle.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// Returns INVALID_FILE_ATTRIBUTES when the path does not exist or cannot be queried. Both
// existence checks treat that as absent.
DWORD AttributesOf(TextView path) { return GetFileAttributesW(Wide(Text(path))); }

class MachineComponentSystem final : public ComponentSystem {
 public:
  ComponentFileRead ReadFile(TextView path) override {
    const Text file(path);
    FileBytes read = ReadFileBytes(file);
    ComponentFileRead result;
    switch (read.state) {
      case FileBytes::State::Read:
        result.state = ComponentFileRead::State::Read;
        result.bytes = std::move(read.bytes);
        break;
      case FileBytes::State::Missing:
        result.state = ComponentFileRead::State::Missing;
        break;
      case FileBytes::State::Unreadable:
        result.state = ComponentFileRead::State::Unreadable;
        // The reason is built from FileErrorMessage, so it reads like the engine's other file
        // errors.
        result.reason = Utf8ToText(FileErrorMessage("Cannot read", file, read.error));
        break;
    }
    return result;
  }

  std::optional<Text> WriteFile(TextView path, std::string_view bytes) override {
    try {
      ReplaceFileContent(Text(path), bytes);
    } catch (const EEngineError& error) {
      return error.Message();
    }
    return std::nullopt;
  }

  bool FileExists(TextView path) override {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  bool FolderExists(TextView folder) override {
    const DWORD attributes = AttributesOf(folder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  std::vector<Text> ListFiles(TextView folder, TextView pattern) override {
    Text search(folder);
    // Only a backslash counts as a separator here, so a folder ending in "/" gets a backslash
    // appended.
    if (!search.empty() && search.back() != u'\\') search += u'\\';
    search += pattern;
    std::vector<Text> names;
    WIN32_FIND_DATAW found;
    const FindHandle handle(FindFirstFileW(Wide(search), &found));
    if (!handle.valid()) return names;
    do {
      // Folders that match the pattern are left out of the list.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(FromWide(found.cFileName));
    } while (FindNextFileW(handle.get(), &found));
    return names;
  }

  Text ShortPathName(TextView path) override {
    const Text source(path);
    // Starts with MAX_PATH characters. When the buffer is too small, GetShortPathNameW returns the
    // size it needs, so the loop grows the buffer and retries. A return of 0 gives "".
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
      const DWORD length = GetShortPathNameW(Wide(source), buffer.data(), static_cast<DWORD>(buffer.size()));
      if (length == 0) return Text();
      if (length < buffer.size()) return FromWide(buffer.c_str(), length);
      buffer.resize(length);
    }
  }

  std::optional<int64_t> FreeBytes(TextView root) override {
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(Wide(Text(root)), &available, nullptr, nullptr)) return std::nullopt;
    // Clamps the unsigned byte count to the largest int64_t, so a huge volume never turns
    // negative.
    constexpr auto kLargest = static_cast<ULONGLONG>(std::numeric_limits<int64_t>::max());
    return static_cast<int64_t>(available.QuadPart > kLargest ? kLargest : available.QuadPart);
  }
};

}  // namespace

ComponentSystem& WindowsComponentSystem() {
  // A function-local static, built on the first call.
  static MachineComponentSystem system;
  return system;
}

}  // namespace quorvex

/*
 * Provides the Windows form of CommandSystem as one object for the whole process. Each method
 * wraps a Windows API call and turns its UTF-16 result into Text. File-system work is bracketed by
 * a RedirectedView, which holds a DisableFsRedirection for the engine's bitness view from
 * construction to destruction. Callers therefore keep the returned view alive while they use paths
 * it produced. GrowingCall and EnvironmentBlock handle the buffer sizing and the freeing of the
 * environment block that these API calls need.
 */
#include "commands/windows_command_system.h"

#include <windows.h>

#include "platform/fs_redirection.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// Text's UTF-16 units and wchar_t must be the same size for the wide calls made here.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");

// Room the engine gives expanded environment texts.
constexpr DWORD kEnvironmentCapacity = 266240;

// Calls a Windows function of the (buffer, size) -> length kind, growing the
// buffer when the result did not fit; "" when the call fails.
template <typename Call>
Text GrowingCall(Call call) {
  // Starts with MAX_PATH + 1 characters. The functions used return 0 on failure, the copied length
  // when the result fit, or the size needed when it did not. A length below the buffer size
  // therefore means the result fit.
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return Text();
    if (length < buffer.size()) return FromWide(buffer.data(), length);
    // The buffer grows to the reported size plus one and the call is retried. After four attempts
    // the result is "".
    buffer.assign(length + 1, L'\0');
  }
  return Text();
}

class RedirectedView final : public CommandSystem::FileSystemView {
 public:
  // Redirection stays changed for as long as this object lives, and Path maps each path into that
  // view.
  explicit RedirectedView(EngineState& engine) : redirection_(engine.bitnessView, false) {}
  Text Path(TextView path) const override { return redirection_.Path(path); }

 private:
  DisableFsRedirection redirection_;
};

class EnvironmentBlock {
 public:
  // Owns the block that GetEnvironmentStringsW returns and frees it once. Copying is deleted, so
  // the block is never freed twice.
  EnvironmentBlock() : block_(GetEnvironmentStringsW()) {}
  ~EnvironmentBlock() {
    if (block_ != nullptr) FreeEnvironmentStringsW(block_);
  }
  EnvironmentBlock(const EnvironmentBlock&) = delete;
  EnvironmentBlock& operator=(const EnvironmentBlock&) = delete;
  const wchar_t* Get() const { return block_; }

 private:
  wchar_t* block_;
};

class WindowsSystem final : public CommandSystem {
 public:
  std::unique_ptr<FileSystemView> EnterFileSystemView(EngineState& engine) override {
    return std::make_unique<RedirectedView>(engine);
  }

  Text ExpandEnvironment(TextView text) override {
    const Text source(text);
    // Works in a fixed buffer of kEnvironmentCapacity characters instead of asking for the size
    // first.
    std::wstring buffer(kEnvironmentCapacity, L'\0');
    const DWORD length = ExpandEnvironmentStringsW(Wide(source), buffer.data(), kEnvironmentCapacity);
    // The length counts the terminating zero; a failure keeps the text.
    if (length == 0 || length > kEnvironmentCapacity) return source;
    // Example: if "%TEMP%" expands to 12 characters, the call returns 13 and 12 characters are
    // kept.
    return FromWide(buffer.data(), length - 1);
  }

  std::vector<Text> EnvironmentEntries() override {
    std::vector<Text> entries;
    const EnvironmentBlock block;
    // The block is a run of zero-terminated "NAME=value" strings that ends with an empty one. Each
    // step skips past one string and its zero.
    for (const wchar_t* entry = block.Get(); entry != nullptr && *entry != L'\0'; entry += wcslen(entry) + 1) {
      entries.push_back(FromWide(entry));
    }
    return entries;
  }

  Text CreateTemporaryFile(TextView folder, TextView prefix) override {
    Text directory(folder);
    // An empty folder falls back to the system's temporary path.
    if (directory.empty()) directory = GrowingCall([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
    const Text start(prefix);
    wchar_t path[MAX_PATH + 1] = {};
    // A unique value of 0 makes the system choose a unique name and create the file. A failure
    // gives "".
    if (GetTempFileNameW(Wide(directory), Wide(start), 0, path) == 0) return Text();
    return FromWide(path);
  }

  Text FullPathName(TextView path) override {
    const Text source(path);
    const Text full = GrowingCall(
        [&](wchar_t* buffer, DWORD size) { return GetFullPathNameW(Wide(source), size, buffer, nullptr); });
    // A path that cannot be resolved comes back unchanged.
    return full.empty() ? source : full;
  }

  bool PathExists(TextView path) override {
    const Text source(path);
    // Any path with attributes exists, whether a file or a folder. Any failure, such as access
    // denied, reads as absent.
    return GetFileAttributesW(Wide(source)) != INVALID_FILE_ATTRIBUTES;
  }

  Text ShortPathName(TextView path) override {
    const Text source(path);
    // Unlike FullPathName, a failure here gives "" instead of the input.
    return GrowingCall([&](wchar_t* buffer, DWORD size) { return GetShortPathNameW(Wide(source), buffer, size); });
  }

  Text StoredName(TextView path) override {
    const Text source(path);
    WIN32_FIND_DATAW found;
    // The result is the last path element as stored on disk, letter case included. A wildcard
    // pattern yields its first match.
    const HANDLE search = FindFirstFileW(Wide(source), &found);
    if (search == INVALID_HANDLE_VALUE) return Text();
    FindClose(search);
    return FromWide(found.cFileName);
  }
};

}  // namespace

CommandSystem& WindowsCommandSystem() {
  // A function-local static: it is built on first use and shared by every caller.
  static WindowsSystem system;
  return system;
}

}  // namespace quorvex

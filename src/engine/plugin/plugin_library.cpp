#include "engine/plugin/plugin_library.h"

#include "platform/wide_text.h"

namespace quorvex {
namespace {

template <typename Function>
Function EntryOf(HMODULE module, const char* name) {
  // Through void*: GetProcAddress's generic function type is not the entry's.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The system's text for an error code, without its line break.
Text SystemErrorText(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  Text text = length ? FromWide(buffer, length) : Text();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) text.pop_back();
  return text;
}

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

}  // namespace

PluginLibrary::~PluginLibrary() {
  if (module_) FreeLibrary(module_);
}

PluginLibrary& PluginLibrary::operator=(PluginLibrary&& other) noexcept {
  if (this != &other) {
    if (module_) FreeLibrary(module_);
    module_ = other.module_;
    other.module_ = nullptr;
  }
  return *this;
}

PluginEntry PluginLibrary::FindEntry() const {
  PluginEntry entry;
  if (!module_) return entry;
  entry.wide = EntryOf<QvxRunTimeExecuteW>(module_, QVX_PLUGIN_ENTRY_WIDE);
  if (!entry.wide) entry.ansi = EntryOf<QvxRunTimeExecuteA>(module_, QVX_PLUGIN_ENTRY_ANSI);
  return entry;
}

bool IsFullPath(TextView path) {
  if (path.size() >= 3 && path[1] == u':' && IsSeparator(path[2])) {
    const char16_t drive = path[0] | 0x20;
    return drive >= u'a' && drive <= u'z';
  }
  return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

PluginLibrary LoadPluginLibrary(TextView path, Text& error) {
  const Text fullPath(path);
  if (!IsFullPath(fullPath)) {
    error = u"Plug-in library path is not a full path: " + fullPath;
    return PluginLibrary();
  }
  // The plug-in's own folder is searched first for the libraries it needs,
  // not the engine's, so a plug-in can bring its dependencies along.
  HMODULE module = LoadLibraryExW(Wide(fullPath), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) {
    const DWORD code = GetLastError();
    error = u"Plug-in library could not be loaded: " + fullPath + u" (error " + IntToText(code) + u": " +
            SystemErrorText(code) + u")";
    return PluginLibrary();
  }
  return PluginLibrary(module);
}

}  // namespace quorvex

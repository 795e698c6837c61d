// A system library loaded for optional entries (ones older Windows lacks),
// freed when its owner ends. It is loaded by full path from the system
// folder, never from the setup's own folder.
#pragma once

#include <windows.h>

#include <string>

namespace quorvex {

class ModuleHandle {
 public:
  explicit ModuleHandle(const wchar_t* systemLibrary) : module_(LoadFromSystemFolder(systemLibrary)) {}
  ~ModuleHandle() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  ModuleHandle(const ModuleHandle&) = delete;
  ModuleHandle& operator=(const ModuleHandle&) = delete;

  // The entry as a function pointer of type Function, or null when the
  // library or the entry is missing.
  template <typename Function>
  Function Entry(const char* name) const {
    if (module_ == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

 private:
  static HMODULE LoadFromSystemFolder(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    std::wstring path(folder, length);
    path += L'\\';
    path += name;
    return LoadLibraryW(path.c_str());
  }

  HMODULE module_;
};

}  // namespace quorvex

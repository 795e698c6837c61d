// The global assembly cache of an installed runtime, reached through the
// runtime's loader (which finds that runtime's fusion library) and released
// when its owner ends. Where no runtime is installed there is no cache, and
// Error says why.
#pragma once

#include <windows.h>
#include <fusion.h>

#include <cstdint>

#include "platform/module_handle.h"

namespace quorvex {

class RuntimeAssemblyCache {
 public:
  // runtimeVersion names the runtime ("v4.0.30319"); null takes the newest.
  explicit RuntimeAssemblyCache(const wchar_t* runtimeVersion = nullptr);
  ~RuntimeAssemblyCache();
  RuntimeAssemblyCache(const RuntimeAssemblyCache&) = delete;
  RuntimeAssemblyCache& operator=(const RuntimeAssemblyCache&) = delete;

  // The cache's interface, or null when there is none.
  IAssemblyCache* Get() const { return cache_; }
  // 0, or the code that says why there is no cache.
  uint32_t Error() const { return cache_ != nullptr ? 0 : error_ != 0 ? error_ : ERROR_NOT_SUPPORTED; }

 private:
  ModuleHandle runtime_;
  HMODULE fusion_ = nullptr;
  IAssemblyCache* cache_ = nullptr;
  uint32_t error_ = 0;
};

}  // namespace quorvex

/*
 * Reaches the global assembly cache in steps. The runtime's LoadLibraryShim loads fusion.dll for
 * the given runtime version, and fusion's CreateAssemblyCache makes the cache interface. The first
 * step that fails records its code in error_ and stops, leaving cache_ null.
 */
#include "platform/assembly_cache_windows.h"

namespace quorvex {
namespace {

using CreateAssemblyCacheFunction = HRESULT(WINAPI*)(IAssemblyCache**, DWORD);
using LoadLibraryShimFunction = HRESULT(WINAPI*)(LPCWSTR, LPCWSTR, LPVOID, HMODULE*);

}  // namespace

RuntimeAssemblyCache::RuntimeAssemblyCache(const wchar_t* runtimeVersion) : runtime_(L"mscoree.dll") {
  const auto loadShim = runtime_.Entry<LoadLibraryShimFunction>("LoadLibraryShim");
  if (loadShim == nullptr) {
    error_ = ERROR_MOD_NOT_FOUND;  // no runtime: no assembly cache
    return;
  }
  const HRESULT loaded = loadShim(L"fusion.dll", runtimeVersion, nullptr, &fusion_);
  if (FAILED(loaded) || fusion_ == nullptr) {
    // A success code with no module still counts as a missing module.
    error_ = FAILED(loaded) ? static_cast<uint32_t>(loaded) : ERROR_MOD_NOT_FOUND;
    return;
  }
  const auto create = reinterpret_cast<CreateAssemblyCacheFunction>(
      reinterpret_cast<void*>(GetProcAddress(fusion_, "CreateAssemblyCache")));
  if (create == nullptr) {
    error_ = ERROR_PROC_NOT_FOUND;
    return;
  }
  if (const HRESULT created = create(&cache_, 0); FAILED(created)) error_ = static_cast<uint32_t>(created);
}

// The interface is released before fusion.dll is freed, because its code lives in that library.
// The runtime module goes last, as a member destroyed after this body.
RuntimeAssemblyCache::~RuntimeAssemblyCache() {
  if (cache_ != nullptr) cache_->Release();
  if (fusion_ != nullptr) FreeLibrary(fusion_);
}

}  // namespace quorvex

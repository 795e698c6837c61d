// A ceiling on single memory requests made by 7z.dll, for exercising the
// out-of-memory paths on a machine that has plenty. After a module's import
// table entries for the C allocator and the Windows allocators are routed
// through checks, any one request larger than the limit fails exactly as an
// exhausted allocator would, and 7-Zip reports E_OUTOFMEMORY itself.
#pragma once

#include <cstdint>

#include <windows.h>

namespace quorvex::archive {

// Routes module's imports of malloc, calloc, realloc, _aligned_malloc,
// VirtualAlloc, HeapAlloc and HeapReAlloc through the limit. False when the
// import table could not be changed.
bool InstallMemoryLimit(HMODULE module);

// 0 lifts the limit. Applies process-wide, at once, to every module passed
// to InstallMemoryLimit.
void SetMemoryLimit(uint64_t limitBytes);

}  // namespace quorvex::archive

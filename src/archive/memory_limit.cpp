/*
 * Caps single allocation requests of a loaded module by rewriting its import address table.
 * InstallMemoryLimit walks the module's PE import descriptors; for each named import that matches
 * the hooks table, it keeps the first original seen, points the slot at a Limited wrapper and
 * records the slot in PatchedSlots. Each wrapper refuses a request above the limit with the error
 * the real function would set, and otherwise calls the kept original. Every call reads the limit
 * from a relaxed atomic, so SetMemoryLimit takes effect at once. PatchedSlots writes the recorded
 * originals back when its static is destroyed.
 */
#include "archive/memory_limit.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace quorvex::archive {
namespace {

std::atomic<uint64_t> limit{0};

// A limit of 0 disables the check; with a 1048576-byte limit, 1048576 passes and 1048577 fails.
bool TooLarge(uint64_t size) {
  const uint64_t current = limit.load(std::memory_order_relaxed);
  return current != 0 && size > current;
}

// The genuine functions, taken from the import table before it is changed;
// every hooked module imports the same ones, so one set serves all.
using MallocFunction = void*(__cdecl*)(size_t);
using CallocFunction = void*(__cdecl*)(size_t, size_t);
using ReallocFunction = void*(__cdecl*)(void*, size_t);
using AlignedMallocFunction = void*(__cdecl*)(size_t, size_t);
using VirtualAllocFunction = LPVOID(WINAPI*)(LPVOID, SIZE_T, DWORD, DWORD);
using HeapAllocFunction = LPVOID(WINAPI*)(HANDLE, DWORD, SIZE_T);
using HeapReAllocFunction = LPVOID(WINAPI*)(HANDLE, DWORD, LPVOID, SIZE_T);

std::atomic<MallocFunction> realMalloc{nullptr};
std::atomic<CallocFunction> realCalloc{nullptr};
std::atomic<ReallocFunction> realRealloc{nullptr};
std::atomic<AlignedMallocFunction> realAlignedMalloc{nullptr};
std::atomic<VirtualAllocFunction> realVirtualAlloc{nullptr};
std::atomic<HeapAllocFunction> realHeapAlloc{nullptr};
std::atomic<HeapReAllocFunction> realHeapReAlloc{nullptr};

void* __cdecl LimitedMalloc(size_t size) {
  if (TooLarge(size)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realMalloc.load()(size);
}

void* __cdecl LimitedCalloc(size_t count, size_t size) {
  // count * size could wrap in size_t; refusing that case first keeps the product checked against
  // the limit correct.
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  if (TooLarge(static_cast<uint64_t>(count) * size)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realCalloc.load()(count, size);
}

void* __cdecl LimitedRealloc(void* block, size_t size) {
  if (TooLarge(size)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realRealloc.load()(block, size);
}

void* __cdecl LimitedAlignedMalloc(size_t size, size_t alignment) {
  if (TooLarge(size)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realAlignedMalloc.load()(size, alignment);
}

LPVOID WINAPI LimitedVirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect) {
  // Only reserving or committing takes memory; other types, such as MEM_RESET, pass through
  // unchecked whatever their size.
  if ((type & (MEM_RESERVE | MEM_COMMIT)) && TooLarge(size)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return realVirtualAlloc.load()(address, size, type, protect);
}

LPVOID WINAPI LimitedHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size) {
  if (TooLarge(size)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return realHeapAlloc.load()(heap, flags, size);
}

LPVOID WINAPI LimitedHeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T size) {
  if (TooLarge(size)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return realHeapReAlloc.load()(heap, flags, block, size);
}

// One table row per import name: the wrapper to install and a function that stores the original in
// its typed atomic.
struct Hook {
  const char* name;
  void* replacement;
  void (*keepOriginal)(void*);
};

template <typename Function>
void Keep(std::atomic<Function>& slot, void* original) {
  // Only an empty slot is filled, so the first module's original is kept and later installs do not
  // replace it.
  Function expected = nullptr;
  slot.compare_exchange_strong(expected, reinterpret_cast<Function>(original));
}

const Hook hooks[] = {
    {"malloc", reinterpret_cast<void*>(&LimitedMalloc), [](void* f) { Keep(realMalloc, f); }},
    {"calloc", reinterpret_cast<void*>(&LimitedCalloc), [](void* f) { Keep(realCalloc, f); }},
    {"realloc", reinterpret_cast<void*>(&LimitedRealloc), [](void* f) { Keep(realRealloc, f); }},
    {"_aligned_malloc", reinterpret_cast<void*>(&LimitedAlignedMalloc), [](void* f) { Keep(realAlignedMalloc, f); }},
    {"VirtualAlloc", reinterpret_cast<void*>(&LimitedVirtualAlloc), [](void* f) { Keep(realVirtualAlloc, f); }},
    {"HeapAlloc", reinterpret_cast<void*>(&LimitedHeapAlloc), [](void* f) { Keep(realHeapAlloc, f); }},
    {"HeapReAlloc", reinterpret_cast<void*>(&LimitedHeapReAlloc), [](void* f) { Keep(realHeapReAlloc, f); }},
};

bool WriteSlot(void** slot, void* value) {
  DWORD previous = 0;
  // Import tables are often read-only after loading, so the slot is made writable for the store
  // and its previous protection is put back.
  if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &previous)) return false;
  *slot = value;
  DWORD ignored = 0;
  VirtualProtect(slot, sizeof(void*), previous, &ignored);
  return true;
}

// The import slots this library changed, with what they held before. 7z.dll
// stays loaded when this library is unloaded (a host may free qvx.lib and
// load it again); its slots must not keep pointing into code that is gone,
// so they get their genuine functions back when this library goes.
class PatchedSlots {
 public:
  PatchedSlots() = default;
  PatchedSlots(const PatchedSlots&) = delete;
  PatchedSlots& operator=(const PatchedSlots&) = delete;
  // Runs at static destruction when this library unloads, writing every recorded original back
  // under the lock.
  ~PatchedSlots() {
    const std::lock_guard<std::mutex> guard(lock_);
    for (const Patched& patched : slots_) WriteSlot(patched.slot, patched.original);
  }

  void Add(void** slot, void* original) {
    const std::lock_guard<std::mutex> guard(lock_);
    slots_.push_back(Patched{slot, original});
  }

 private:
  struct Patched {
    void** slot;
    void* original;
  };
  std::mutex lock_;
  std::vector<Patched> slots_;
};

PatchedSlots& Slots() {
  // Constructed on the first Add, so there is nothing to restore unless a slot was patched.
  static PatchedSlots slots;
  return slots;
}

}  // namespace

bool InstallMemoryLimit(HMODULE module) {
  auto* base = reinterpret_cast<BYTE*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  // Both header signatures are checked before any offset taken from them is followed.
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return false;
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0) return false;
  bool ok = true;
  // The descriptor array ends with an entry whose Name is 0.
  for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); import->Name;
       ++import) {
    if (!import->OriginalFirstThunk) continue;  // names are needed to know what a slot holds
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
    // Each thunk list ends with a zero entry; names and slots advance together, so entry k of one
    // matches entry k of the other.
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // Imports by ordinal carry no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      for (const Hook& hook : hooks) {
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), hook.name) != 0) continue;
        void** slot = reinterpret_cast<void**>(&slots->u1.Function);
        // A slot that already holds the wrapper was patched before; recording it again would store
        // the wrapper as its own original.
        if (*slot == hook.replacement) break;
        // The original is stored before the slot changes, so the wrapper finds it set from its
        // first call.
        hook.keepOriginal(*slot);
        void* const original = *slot;
        if (WriteSlot(slot, hook.replacement)) {
          Slots().Add(slot, original);
        } else {
          // A failed write leaves that slot as it was; slots already patched stay patched, and the
          // result is false.
          ok = false;
        }
        break;
      }
    }
  }
  return ok;
}

// Relaxed order suffices, since the wrappers read only this one value and need no ordering with
// other memory.
void SetMemoryLimit(uint64_t limitBytes) { limit.store(limitBytes, std::memory_order_relaxed); }

}  // namespace quorvex::archive

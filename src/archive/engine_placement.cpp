/*
 * Provides the 7z.dll engine from a copy embedded as a resource in this module, written to a
 * chosen folder and loaded from there. One process-wide registry, guarded by a single mutex, holds
 * the folder set by SetEngineFolder and every engine loaded so far, keyed by full DLL path.
 * AcquireEngine resolves the path and reuses a loaded engine if there is one. Otherwise it reads
 * the resource, hands the bytes to PlaceFile, loads the placed file and installs the memory limit
 * on its imports before caching it. PlaceFile skips writing when SameContent finds identical bytes
 * already there, and otherwise writes a temporary file and renames it over the target.
 */
#include "archive/engine_placement.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "archive/file_system.h"
#include "archive/memory_limit.h"
#include "platform/file_handle.h"

namespace quorvex::archive {
namespace {

constexpr int kEngineResourceId = 1;  // RCDATA 1 in qvx_archive.rc

struct EngineRegistry {
  std::mutex lock;
  std::wstring folder;
  // Engines stay loaded for the life of the process (one per folder used).
  std::map<std::wstring, std::unique_ptr<SevenZipEngine>> loaded;
};

EngineRegistry& Registry() {
  // A function-local static is built on first use, and its construction is thread-safe under C++11
  // rules.
  static EngineRegistry registry;
  return registry;
}

HMODULE ThisModule() {
  HMODULE module = nullptr;
  // Passing the address of a function in this module returns this module's own handle rather than
  // the host executable's. With an unchanged reference count, no FreeLibrary is owed.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

bool SameContent(const std::wstring& path, const void* bytes, size_t size) {
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  if (!file.valid()) return false;
  LARGE_INTEGER length;
  // A length mismatch answers false without reading any bytes.
  if (!GetFileSizeEx(file.get(), &length) || static_cast<uint64_t>(length.QuadPart) != size) return false;
  std::vector<char> buffer(1 << 16);
  const char* expected = static_cast<const char*>(bytes);
  for (size_t at = 0; at < size;) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min(buffer.size(), size - at));
    // A read that returns 0 bytes before size is reached means the file ended early; failing here
    // also keeps the loop from spinning.
    if (!ReadFile(file.get(), buffer.data(), want, &got, nullptr) || got == 0) return false;
    if (std::memcmp(buffer.data(), expected + at, got) != 0) return false;
    at += got;
  }
  return true;
}

}  // namespace

bool PlaceFile(const std::wstring& path, const void* bytes, size_t size, std::wstring& error) {
  // When an identical file is already there, nothing is written, so a copy that another process
  // has loaded is left untouched.
  if (SameContent(path, bytes, size)) return true;
  // A name no other thread or process picks: process id, thread id, tick.
  const std::wstring temporary = path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(GetCurrentThreadId()) + L"-" + std::to_wstring(GetTickCount64()) +
                                 L".tmp";
  bool written = false;
  {
    // CREATE_NEW fails rather than overwriting if the temporary name already exists.
    FileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file.valid()) {
      error = L"cannot create " + temporary + L" (error " + std::to_wstring(GetLastError()) + L")";
      return false;
    }
    const char* data = static_cast<const char*>(bytes);
    written = true;
    for (size_t at = 0; at < size && written;) {
      DWORD done = 0;
      // Writes in chunks of at most 1 MiB so each length fits a DWORD; a write that reports 0
      // bytes counts as a failure and ends the loop.
      written = WriteFile(file.get(), data + at, static_cast<DWORD>(std::min<size_t>(size - at, 1 << 20)), &done,
                          nullptr) &&
                done > 0;
      at += done;
    }
    // The data is flushed before the rename so that the file under the final name already holds it
    // on disk.
    written = written && FlushFileBuffers(file.get());
  }
  if (!written) {
    error = L"cannot write " + temporary + L" (error " + std::to_wstring(GetLastError()) + L")";
    DeleteFileW(temporary.c_str());
    return false;
  }
  // The rename replaces the target in one step, so a reader sees either the old file or the
  // complete new one.
  if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD code = GetLastError();
    DeleteFileW(temporary.c_str());
    // Another process may hold the file open (loaded): fine when it already
    // holds what we would have written.
    if (SameContent(path, bytes, size)) return true;
    error = L"cannot replace " + path + L" (error " + std::to_wstring(code) + L")";
    return false;
  }
  return true;
}

void SetEngineFolder(const std::wstring& folder) {
  EngineRegistry& registry = Registry();
  std::lock_guard guard(registry.lock);
  registry.folder = folder;
}

const SevenZipEngine* AcquireEngine(std::wstring& error) {
  EngineRegistry& registry = Registry();
  std::lock_guard guard(registry.lock);
  if (registry.folder.empty()) {
    error = L"no folder for 7z.dll was set";
    return nullptr;
  }
  std::wstring folder = FullPath(registry.folder);
  if (folder.empty()) {
    error = L"bad folder for 7z.dll: " + registry.folder;
    return nullptr;
  }
  while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  if (folder.back() != L'\\') folder += L'\\';
  const std::wstring path = folder + L"7z.dll";

  auto found = registry.loaded.find(path);
  // Engines are keyed by full DLL path: the same folder returns the cached engine, and a new
  // folder loads another one.
  if (found != registry.loaded.end()) return found->second.get();

  HMODULE self = ThisModule();
  HRSRC resource = FindResourceW(self, MAKEINTRESOURCEW(kEngineResourceId), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  HGLOBAL handle = resource ? LoadResource(self, resource) : nullptr;
  const void* bytes = handle ? LockResource(handle) : nullptr;
  const DWORD size = resource ? SizeofResource(self, resource) : 0;
  if (!bytes || size == 0) {
    error = L"qvx.lib carries no 7z.dll";
    return nullptr;
  }
  // The result is ignored; if the folder still cannot be used, PlaceFile fails and fills in error.
  CreateDirectoryW(folder.c_str(), nullptr);
  if (!PlaceFile(path, bytes, size, error)) return nullptr;
  std::unique_ptr<SevenZipEngine> engine = SevenZipEngine::Load(path, error);
  if (!engine) return nullptr;
  // If the import table cannot be patched, the engine is not cached, and the unique_ptr destroys
  // it on return.
  if (!InstallMemoryLimit(engine->module())) {
    error = L"cannot prepare 7z.dll's import table";
    return nullptr;
  }
  const SevenZipEngine* result = engine.get();
  registry.loaded.emplace(path, std::move(engine));
  return result;
}

}  // namespace quorvex::archive

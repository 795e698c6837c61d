/*
 * Path and placement helpers for extraction: full paths, folder creation, unique temporary names
 * and the final move of a written file into place. PlaceFile prefers OutFileStream's by-handle
 * time, rename and attributes. Otherwise it closes the stream and falls back to ReplaceFile, which
 * clears a read-only target before MoveFileExW.
 */
#include "archive/file_system.h"

#include <atomic>
#include <vector>

namespace quorvex::archive {

std::wstring FullPath(const std::wstring& path) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) return {};
    // GetFullPathNameW returns the length without the terminator on success, but the size needed
    // with it when the buffer is short; so a length below the buffer size means success, and
    // otherwise the buffer grows and the call repeats.
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(length + 1);
  }
}

bool CreateFolderTree(const std::wstring& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const size_t separator = folder.find_last_of(L'\\');
  // Recursion stops below a drive root or a double backslash: for C:\a\b it creates C:\a, then
  // C:\a\b, and never tries C:.
  if (separator != std::wstring::npos && separator > 0 && folder[separator - 1] != L':' &&
      folder[separator - 1] != L'\\')
    if (!CreateFolderTree(folder.substr(0, separator))) return false;
  if (CreateDirectoryW(folder.c_str(), nullptr)) return true;
  // CreateDirectoryW also fails when the folder appeared meanwhile, for instance from another
  // thread, so existence is checked once more.
  const DWORD now = GetFileAttributesW(folder.c_str());
  return now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring TemporaryNameBeside(const std::wstring& path) {
  static std::atomic<unsigned> counter{0};
  wchar_t suffix[64];
  // The process id, thread id and a per-process counter, in hex, keep concurrent calls apart.
  swprintf(suffix, 64, L".%lx-%lx-%x.qvxtmp", GetCurrentProcessId(), GetCurrentThreadId(), counter.fetch_add(1));
  return path + suffix;
}

bool ReplaceFile(const std::wstring& source, const std::wstring& target) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool PlaceFile(OutFileStream& stream, const std::wstring& temporary, const std::wstring& target,
               const FILETIME& modified, DWORD attributes) {
  if (!stream.SetModified(modified)) {
    stream.Close();
    return false;
  }
  // By handle where Windows can: one call instead of opening the file again
  // for the rename and once more for the attributes.
  if (stream.MoveTo(target)) {
    stream.SetAttributes(attributes);
    stream.Close();
    return true;
  }
  // Before Vista, or a read-only file in the way.
  if (!stream.Close() || !ReplaceFile(temporary, target)) return false;
  if (attributes) SetFileAttributesW(target.c_str(), attributes);
  return true;
}

}  // namespace quorvex::archive

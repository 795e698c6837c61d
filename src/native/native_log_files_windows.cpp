/*
 * Implements the native log's file operations over the Win32 file API. Appends go through handles
 * kept in appendHandles_, keyed by path and opened on first use. Append writes the bytes,
 * MakeDurable flushes the same cached handle, and AppendDurably chains the two. Every use of the
 * map is under mutex_. A handle whose write or flush fails is dropped, so the next call opens the
 * file again. DeleteFile, RemoveEmptyFolder and CloseAppendedFiles give up cached handles before
 * they act.
 */
#include <windows.h>

#include <objbase.h>

#include "native/native_log_files_windows.h"

#include <algorithm>

#include "platform/file_handle.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// Trailing backslashes are stripped, but never below three characters, so a drive root like "C:\"
// keeps its backslash while "C:\logs\\" becomes "C:\logs".
Text WithoutTrailingBackslash(TextView folder) {
  Text path(folder);
  while (path.size() > 3 && path.back() == u'\\') path.pop_back();
  return path;
}

}  // namespace

bool WindowsNativeLogFiles::FolderExists(TextView folder) {
  const DWORD attributes = GetFileAttributesW(Wide(WithoutTrailingBackslash(folder)));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The parent (the text before the last backslash) is created first, recursively.
// ERROR_ALREADY_EXISTS counts as success, so a folder that appears between the existence check and
// the create is not a failure.
bool WindowsNativeLogFiles::CreateFolder(TextView folder) {
  const Text path = WithoutTrailingBackslash(folder);
  if (FolderExists(path)) return true;
  const size_t slash = path.rfind(u'\\');
  if (slash != Text::npos && slash > 0 && !CreateFolder(TextView(path).substr(0, slash))) return false;
  return CreateDirectoryW(Wide(path), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool WindowsNativeLogFiles::RemoveEmptyFolder(TextView folder) {
  CloseAppendedFiles();
  return RemoveDirectoryW(Wide(WithoutTrailingBackslash(folder))) != FALSE;
}

bool WindowsNativeLogFiles::FileExists(TextView path) {
  const DWORD attributes = GetFileAttributesW(Wide(Text(path)));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<std::string> WindowsNativeLogFiles::ReadFile(TextView path) {
  // FILE_SHARE_WRITE is needed so the file opens while an append handle on it is still held. Any
  // failed read returns nothing rather than partial content.
  FileHandle file(CreateFileW(Wide(Text(path)), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::nullopt;
  std::string content;
  char buffer[65536];
  DWORD read = 0;
  for (;;) {
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) return std::nullopt;
    if (read == 0) break;
    content.append(buffer, read);
  }
  return content;
}

HANDLE WindowsNativeLogFiles::AppendHandle(TextView path) {
  auto open = appendHandles_.find(Text(path));
  if (open == appendHandles_.end()) {
    // OPEN_ALWAYS creates a missing file, so even an append of no bytes creates it.
    // FILE_APPEND_DATA puts every write at the end. Other handles may read or delete the file but
    // not write it.
    FileHandle file(CreateFileW(Wide(Text(path)), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return nullptr;
    open = appendHandles_.emplace(Text(path), std::move(file)).first;
  }
  return open->second.get();
}

bool WindowsNativeLogFiles::Append(TextView path, std::string_view bytes) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const HANDLE file = AppendHandle(path);
  if (file == nullptr) return false;
  size_t written = 0;
  while (written < bytes.size()) {
    DWORD chunk = 0;
    // Each WriteFile call takes at most 1 MiB, so the count fits a DWORD; a 3 MiB append takes
    // three calls. A short write advances written and the loop goes on. A zero-byte success counts
    // as failure, because it would otherwise loop forever.
    const DWORD wanted = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1u << 20));
    if (!WriteFile(file, bytes.data() + written, wanted, &chunk, nullptr) || chunk == 0) {
      // A handle that failed once is not trusted with the next append.
      appendHandles_.erase(Text(path));
      return false;
    }
    written += chunk;
  }
  return true;
}

bool WindowsNativeLogFiles::MakeDurable(TextView path) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const HANDLE file = AppendHandle(path);
  // The handle comes from AppendHandle, so a path not yet appended to is opened (and created) just
  // to be flushed.
  if (file != nullptr && FlushFileBuffers(file)) return true;
  appendHandles_.erase(Text(path));
  return false;
}

bool WindowsNativeLogFiles::AppendDurably(TextView path, std::string_view bytes) {
  // The flush runs only after the whole write succeeded.
  return Append(path, bytes) && MakeDurable(path);
}

void WindowsNativeLogFiles::CloseAppendedFiles() {
  const std::lock_guard<std::mutex> lock(mutex_);
  appendHandles_.clear();
}

bool WindowsNativeLogFiles::DeleteFile(TextView path) {
  const Text file(path);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The cached handle is given up first, under the lock; the lock is released before the file
    // calls.
    appendHandles_.erase(file);
  }
  // Clearing the attributes removes a read-only flag that would make DeleteFileW refuse. A failure
  // here is ignored; the delete's own result decides.
  SetFileAttributesW(Wide(file), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(Wide(file)) != FALSE;
}

Text NewNativeLogSessionId() {
  GUID guid{};
  wchar_t text[64] = {};
  // The fallback text is "{" process id "-" milliseconds since boot "}".
  if (FAILED(CoCreateGuid(&guid)) || StringFromGUID2(guid, text, 64) == 0) {
    // Without a GUID, the process and the time still tell runs apart.
    return u"{" + IntToText(static_cast<int64_t>(GetCurrentProcessId())) + u"-" +
           IntToText(static_cast<int64_t>(GetTickCount64())) + u"}";
  }
  return FromWide(text);
}

}  // namespace quorvex

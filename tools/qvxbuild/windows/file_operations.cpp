/*
 * Thin Win32 wrappers for whole-file reads and writes, copies, folder creation and removal, moves,
 * and finding the program and temporary folders. Functions that fail fill an error Text with the
 * action and the system message, which Fail reads from GetLastError right after the failing call.
 * FileHandle owns an open handle and closes it on every return path.
 */
#include "qvxbuild/windows/file_operations.h"

#include <windows.h>

#include <vector>

#include "platform/find_handle.h"
#include "platform/wide_text.h"

namespace quorvex::builder {
namespace {

class FileHandle {
 public:
  // INVALID_HANDLE_VALUE means no handle is owned; the destructor then closes nothing.
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Closes now, so a failure to flush is seen.
  bool Close() {
    const bool closed = CloseHandle(handle_) != 0;
    // Marking the handle closed keeps the destructor from closing it a second time.
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// Returns false so callers can write "return Fail(...)"; it must run before any other API call
// changes the last error.
bool Fail(Text& error, const Text& what) {
  error = what + u": " + SystemMessage(GetLastError());
  return false;
}

}  // namespace

// Turns every "/" into "\" for Win32 calls.
Text WindowsPath(TextView path) {
  Text result(path);
  for (char16_t& c : result) {
    if (c == u'/') c = u'\\';
  }
  return result;
}

Text SystemMessage(unsigned long code) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer, which is freed with LocalFree below; IGNORE_INSERTS returns
  // messages with placeholders as plain text instead of failing.
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  Text message;
  if (length != 0 && buffer != nullptr) {
    message = FromWide(buffer);
    LocalFree(buffer);
  }
  // FormatMessage ends its text with a line break; trimming keeps the message to one line.
  while (!message.empty() && (message.back() == u'\r' || message.back() == u'\n' || message.back() == u' ')) {
    message.pop_back();
  }
  if (message.empty()) message = u"system error";
  // The code is appended in any case, e.g. code 5 gives "<text> (5)", or "system error (5)" when
  // no text is found.
  return message + u" (" + IntToText(static_cast<int64_t>(code)) + u")";
}

std::optional<std::string> ReadWholeFile(const Text& path, Text& error) {
  FileHandle file(CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    Fail(error, u"cannot open \"" + path + u"\"");
    return std::nullopt;
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size)) {
    Fail(error, u"cannot read \"" + path + u"\"");
    return std::nullopt;
  }
  // The buffer is sized from the file size at open time; FILE_SHARE_READ keeps writers out while
  // the file is read.
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD read = 0;
    // Reads at most 16 MiB per call because ReadFile takes a DWORD count; a read of 0 bytes before
    // the buffer is full is treated as a failure.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
    if (!ReadFile(file.get(), bytes.data() + done, chunk, &read, nullptr) || read == 0) {
      Fail(error, u"cannot read \"" + path + u"\"");
      return std::nullopt;
    }
    done += read;
  }
  return bytes;
}

bool WriteWholeFile(const Text& path, std::string_view bytes, Text& error) {
  // Share mode 0 opens the file exclusively, and CREATE_ALWAYS truncates a file that already
  // exists.
  FileHandle file(CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return Fail(error, u"cannot create \"" + path + u"\"");
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
    if (!WriteFile(file.get(), bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      return Fail(error, u"cannot write \"" + path + u"\"");
    }
    done += written;
  }
  // Closing explicitly reports a failure to flush, which the destructor would lose.
  if (!file.Close()) return Fail(error, u"cannot write \"" + path + u"\"");
  return true;
}

bool CopyOneFile(const Text& from, const Text& to, Text& error) {
  // FALSE lets the copy overwrite an existing target.
  if (!CopyFileW(Wide(from), Wide(to), FALSE)) return Fail(error, u"cannot copy \"" + from + u"\" to \"" + to + u"\"");
  // A read-only source must not make the output read-only.
  const DWORD attributes = GetFileAttributesW(Wide(to));
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetFileAttributesW(Wide(to), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  }
  return true;
}

bool FolderExists(const Text& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const Text& path) { return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES; }

bool CreateFolders(const Text& path, Text& error) {
  Text folder = path;
  while (folder.size() > 3 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  if (folder.empty() || FolderExists(folder)) return true;
  const size_t separator = folder.find_last_of(u"\\/");
  // Parents are created first by recursion; separator > 0 stops "\x" from recursing on an empty
  // prefix.
  if (separator != Text::npos && separator > 0 && !CreateFolders(folder.substr(0, separator), error)) return false;
  // ERROR_ALREADY_EXISTS counts as success, covering a folder that appeared after the existence
  // check.
  if (!CreateDirectoryW(Wide(folder), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return Fail(error, u"cannot create the folder \"" + folder + u"\"");
  }
  return true;
}

bool RemoveTree(const Text& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path));
  // A path that does not exist counts as already removed.
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(Wide(path), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  // Links and junctions are removed themselves and never entered, so the folder they point to
  // keeps its contents.
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(Wide(path)) != 0 : DeleteFileW(Wide(path)) != 0;
  }
  std::vector<Text> children;
  {
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileW(Wide(path + u"\\*"), &data));
    if (find.get() != INVALID_HANDLE_VALUE) {
      do {
        const Text name = FromWide(data.cFileName);
        if (name != u"." && name != u"..") children.push_back(path + u"\\" + name);
      } while (FindNextFileW(find.get(), &data));
    }
  }
  // Failures on children are not reported; they leave the folder non-empty, so the final
  // RemoveDirectoryW fails and the result is false.
  for (const Text& child : children) RemoveTree(child);
  return RemoveDirectoryW(Wide(path)) != 0;
}

bool MoveReplacing(const Text& from, const Text& to, Text& error) {
  if (!MoveFileExW(Wide(from), Wide(to), MOVEFILE_REPLACE_EXISTING)) {
    return Fail(error, u"cannot move \"" + from + u"\" to \"" + to + u"\"");
  }
  return true;
}

Text ProgramFolder() {
  // 32768 wide characters is the longest path Windows allows.
  std::vector<wchar_t> buffer(32768);
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  Text path = FromWide(buffer.data()).substr(0, length);
  // The folder keeps its trailing "\"; with no "\" at all, npos + 1 wraps to 0 and the result is
  // "".
  return path.substr(0, path.find_last_of(u'\\') + 1);
}

Text ArchiveEngineFolder(const Text& libraryPath, Text& error) {
  WIN32_FILE_ATTRIBUTE_DATA library;
  if (!GetFileAttributesExW(Wide(libraryPath), GetFileExInfoStandard, &library)) {
    Fail(error, u"cannot read \"" + libraryPath + u"\"");
    return Text();
  }
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) {
    Fail(error, u"cannot find the temporary folder");
    return Text();
  }
  // The size and write time are each rebuilt from two 32-bit halves into one 64-bit number.
  const uint64_t size = (uint64_t{library.nFileSizeHigh} << 32) | library.nFileSizeLow;
  const uint64_t time =
      (uint64_t{library.ftLastWriteTime.dwHighDateTime} << 32) | library.ftLastWriteTime.dwLowDateTime;
  // The folder name comes from the library's size and write time, so the same library reuses its
  // folder and a changed one gets a new one, e.g. size 123456 and time 77 give
  // "qvxbuild-7z-123456-77" in the temporary folder.
  const Text folder = FromWide(buffer) + u"qvxbuild-7z-" + IntToText(static_cast<int64_t>(size)) + u"-" +
                      IntToText(static_cast<int64_t>(time));
  if (!CreateFolders(folder, error)) return Text();
  // The returned path ends with "\", as ProgramFolder's does.
  return folder + u"\\";
}

}  // namespace quorvex::builder

// Whole-file reads and safe replacement for the commands that change file
// content, over the Windows API. A replaced file is written to a temporary
// file in its folder first and then renamed over the original, so a failed
// write leaves the original intact.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/text.h"

namespace quorvex {

// An open file handle, closed when it goes.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~FileHandle() { Close(); }
  FileHandle(FileHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  void Close();

 private:
  HANDLE handle_;
};

// Opens an existing file for reading; others may read and write it meanwhile.
FileHandle OpenForReading(const Text& path);

bool FileExists(const Text& path);

struct FileBytes {
  enum class State { Read, Missing, Unreadable } state = State::Missing;
  std::string bytes;
  DWORD error = ERROR_SUCCESS;  // why the file was missing or unreadable
};
FileBytes ReadFileBytes(const Text& path);

// Text from a file's bytes: UTF-8, or the system's code page for bytes that
// are not UTF-8 (an older file keeps its characters).
Text DecodeFileText(std::string_view bytes);

// Writes bytes as the whole content of path. Throws EEngineError when the
// file cannot be written; the previous content then stays.
void ReplaceFileContent(const Text& path, std::string_view bytes);

// Copies path to the first free name path + ".backup. " + n (n = 0, 1, ...)
// and returns that name. Throws EEngineError when the copy fails.
Text CopyToBackup(const Text& path);

// "<what> '<path>': <system message>" for an EEngineError.
std::string FileErrorMessage(const char* what, const Text& path, DWORD error);

}  // namespace quorvex

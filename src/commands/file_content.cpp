/*
 * Reads whole files and writes them through a temporary file. ReplaceFileContent has TemporaryFile
 * create an empty file with a unique name in the target's folder, fills it with WriteAll, flushes
 * it and renames it over the target; any throw before the rename deletes the temporary.
 * ReadFileBytes tells a missing file from an unreadable one by the system error, and every
 * throwing path builds its text with FileErrorMessage.
 */
#include "commands/file_content.h"

#include <algorithm>

#include "commands/text_lines.h"
#include "engine/engine_error.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");

// The folder part up to and including the last slash, so C:\out\a.txt gives C:\out\; with no slash
// it is ".", which puts the temporary in the current folder.
Text FolderOf(const Text& path) {
  const size_t slash = path.find_last_of(u"\\/");
  if (slash == Text::npos) return u".";
  return path.substr(0, slash + 1);
}

// A temporary file that is deleted unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const Text& target) {
    wchar_t name[MAX_PATH + 1] = {};
    // With 0 as the unique number, GetTempFileNameW picks a free name and creates the empty file,
    // which is why ReplaceFileContent can open it with TRUNCATE_EXISTING.
    if (GetTempFileNameW(Wide(FolderOf(target)), L"qvx", 0, name) == 0) {
      throw EEngineError(FileErrorMessage("Cannot write", target, GetLastError()));
    }
    path_ = Text(reinterpret_cast<const char16_t*>(name));
  }
  ~TemporaryFile() {
    if (!path_.empty()) DeleteFileW(Wide(path_));
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const Text& Path() const { return path_; }
  // Called once the rename succeeded, so the destructor does not delete the file that now has the
  // target's name.
  void Release() { path_.clear(); }

 private:
  Text path_;
};

void WriteAll(HANDLE file, std::string_view bytes, const Text& target) {
  while (!bytes.empty()) {
    // At most 1 MiB per call keeps the count within a DWORD; WriteFile may write less than asked,
    // so a 3 MiB buffer takes three calls or more.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
      throw EEngineError(FileErrorMessage("Cannot write", target, GetLastError()));
    }
    bytes.remove_prefix(written);
  }
}

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    // Closes the handle already held; the self check keeps x = std::move(x) from closing the
    // handle it would keep.
    Close();
    handle_ = other.handle_;
    other.handle_ = INVALID_HANDLE_VALUE;
  }
  return *this;
}

void FileHandle::Close() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

FileHandle OpenForReading(const Text& path) {
  return FileHandle(CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool FileExists(const Text& path) { return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES; }

FileBytes ReadFileBytes(const Text& path) {
  FileBytes result;
  const FileHandle file = OpenForReading(path);
  if (!file.IsOpen()) {
    result.error = GetLastError();
    const bool missing = result.error == ERROR_FILE_NOT_FOUND || result.error == ERROR_PATH_NOT_FOUND;
    result.state = missing ? FileBytes::State::Missing : FileBytes::State::Unreadable;
    return result;
  }
  char buffer[64 * 1024];
  while (true) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
      result.error = GetLastError();
      result.state = FileBytes::State::Unreadable;
      // Bytes read before the failure are dropped, so an Unreadable result never carries partial
      // content.
      result.bytes.clear();
      return result;
    }
    if (got == 0) break;
    result.bytes.append(buffer, got);
  }
  result.state = FileBytes::State::Read;
  return result;
}

Text DecodeFileText(std::string_view bytes) {
  if (IsUtf8(bytes)) return Utf8ToText(bytes);
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), length);
  return Text(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
}

void ReplaceFileContent(const Text& path, std::string_view bytes) {
  TemporaryFile temporary(path);
  {
    // Opened without sharing while it is filled; the block closes the handle before MoveFileExW,
    // which could not rename a file still held this way.
    const FileHandle file(CreateFileW(Wide(temporary.Path()), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) throw EEngineError(FileErrorMessage("Cannot write", path, GetLastError()));
    WriteAll(file.Get(), bytes, path);
    if (!FlushFileBuffers(file.Get())) throw EEngineError(FileErrorMessage("Cannot write", path, GetLastError()));
  }
  // The temporary is in the target's folder, so the rename stays on one volume; write-through
  // returns only once the move is on disk.
  if (!MoveFileExW(Wide(temporary.Path()), Wide(path), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw EEngineError(FileErrorMessage("Cannot replace", path, GetLastError()));
  }
  temporary.Release();
}

Text CopyToBackup(const Text& path) {
  for (int64_t n = 0;; ++n) {
    const Text backup = path + u".backup. " + IntToText(n);
    // Names already present are skipped, and CopyFileW with TRUE refuses to overwrite a name that
    // appears meanwhile.
    if (FileExists(backup)) continue;
    if (CopyFileW(Wide(path), Wide(backup), TRUE)) return backup;
    const DWORD error = GetLastError();
    // Another program took the name in between: try the next one.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      throw EEngineError(FileErrorMessage("Cannot back up", path, error));
    }
  }
}

std::string FileErrorMessage(const char* what, const Text& path, DWORD error) {
  std::string message = std::string(what) + " '" + TextToUtf8(path) + "'";
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length > 0 && text != nullptr) {
    Text reason(reinterpret_cast<const char16_t*>(text), length);
    LocalFree(text);
    // System messages end in a line break; trailing CR, LF and spaces are cut so the message stays
    // on one line.
    while (!reason.empty() && (reason.back() == u'\n' || reason.back() == u'\r' || reason.back() == u' ')) {
      reason.pop_back();
    }
    message += ": " + TextToUtf8(reason);
  } else {
    message += ": system error " + std::to_string(error);
  }
  return message;
}

}  // namespace quorvex

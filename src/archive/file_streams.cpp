/*
 * Wraps Windows file handles as 7-Zip COM streams. InFileStream opens an existing file for
 * reading, seeking and size queries. OutFileStream creates or truncates a file for writing,
 * seeking and resizing, and both classes seek through SeekHandle. OutFileStream also sets the
 * modification time, the attributes and a rename through the open handle, using
 * SetFileInformationByHandle looked up once at run time; when that lookup fails, those calls
 * return false so the caller can fall back to path-based calls. After Close, file_ is
 * INVALID_HANDLE_VALUE, so SetAttributes and MoveTo return false and the destructor does nothing.
 */
#include "archive/file_streams.h"

#include <cstring>
#include <vector>

namespace quorvex::archive {
namespace {

using SetFileInformationFunction = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);

// Kernel32 has it from Vista on; looked up so the library still loads on
// older Windows, which then takes the path-based route.
SetFileInformationFunction SetInformationByHandle() {
  // A function-local static runs the lookup once, on first use, and C++ makes that initialization
  // thread-safe; a null result is cached too, so older Windows never looks it up again.
  static const SetFileInformationFunction function = [] {
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    return kernel32 ? reinterpret_cast<SetFileInformationFunction>(
                          reinterpret_cast<void (*)()>(GetProcAddress(kernel32, "SetFileInformationByHandle")))
                    : nullptr;
  }();
  return function;
}

HRESULT SeekHandle(HANDLE file, Int64 offset, UInt32 origin, UInt64* newPosition) {
  // 7-Zip's seek origins 0, 1 and 2 (set, current, end) equal FILE_BEGIN, FILE_CURRENT and
  // FILE_END, so origin passes straight through; any larger value is refused before Windows sees
  // it.
  if (origin > FILE_END) return STG_E_INVALIDFUNCTION;
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER position;
  if (!SetFilePointerEx(file, distance, &position, origin)) return HRESULT_FROM_WIN32(GetLastError());
  // newPosition is optional and is written only on success.
  if (newPosition) *newPosition = static_cast<UInt64>(position.QuadPart);
  return S_OK;
}

}  // namespace

InFileStream* InFileStream::Open(const std::wstring& path, DWORD share) {
  // FILE_FLAG_SEQUENTIAL_SCAN hints read-ahead for front-to-back reading; Seek still works.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  return new InFileStream(file);
}

InFileStream::~InFileStream() { CloseHandle(file_); }

Z7_COM7F_IMF(InFileStream::Read(void* data, UInt32 size, UInt32* processedSize)) {
  DWORD got = 0;
  const BOOL ok = ReadFile(file_, data, size, &got, nullptr);
  // processedSize is set even when ReadFile fails, to whatever count it reported; at end of file
  // this is 0 with S_OK.
  if (processedSize) *processedSize = got;
  return ok ? S_OK : HRESULT_FROM_WIN32(GetLastError());
}

Z7_COM7F_IMF(InFileStream::Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition)) {
  return SeekHandle(file_, offset, seekOrigin, newPosition);
}

Z7_COM7F_IMF(InFileStream::GetSize(UInt64* size)) {
  LARGE_INTEGER value;
  if (!GetFileSizeEx(file_, &value)) return HRESULT_FROM_WIN32(GetLastError());
  *size = static_cast<UInt64>(value.QuadPart);
  return S_OK;
}

OutFileStream* OutFileStream::Create(const std::wstring& path, bool movable) {
  // Renaming through the handle needs DELETE access, so only movable streams ask for it; share
  // mode 0 keeps other openers out while the file is written.
  const DWORD access = GENERIC_READ | GENERIC_WRITE | (movable ? DELETE : 0);
  HANDLE file = CreateFileW(path.c_str(), access, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  return new OutFileStream(file, movable);
}

bool OutFileStream::SetModified(const FILETIME& modified) {
  // An all-zero FILETIME means no time is known; returning true keeps Close and PlaceFile from
  // treating it as a failure.
  if (!modified.dwLowDateTime && !modified.dwHighDateTime) return true;
  return SetFileTime(file_, nullptr, nullptr, &modified) != 0;
}

bool OutFileStream::SetAttributes(DWORD attributes) {
  const auto setInformation = SetInformationByHandle();
  if (!setInformation || file_ == INVALID_HANDLE_VALUE) return false;
  // Attributes 0 mean there is nothing to set, but this is checked after the handle checks, so
  // pre-Vista Windows still gets false here.
  if (!attributes) return true;
  FILE_BASIC_INFO basic{};  // zero times: left alone
  basic.FileAttributes = attributes;
  return setInformation(file_, FileBasicInfo, &basic, sizeof basic) != 0;
}

bool OutFileStream::MoveTo(const std::wstring& target) {
  const auto setInformation = SetInformationByHandle();
  if (!setInformation || !movable_ || file_ == INVALID_HANDLE_VALUE) return false;
  // FILE_RENAME_INFO ends in the name (its one declared character leaves
  // room for the terminator, which FileNameLength does not count).
  const size_t nameBytes = target.size() * sizeof(wchar_t);
  // Example: a 10-character target gives nameBytes 20, so the buffer is sizeof(FILE_RENAME_INFO) +
  // 20 and the memcpy copies 22 bytes, the last two (the terminator) landing in the declared
  // FileName character.
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  // A null RootDirectory makes target a full path rather than one relative to an open folder.
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(rename->FileName, target.c_str(), nameBytes + sizeof(wchar_t));
  return setInformation(file_, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())) != 0;
}

OutFileStream::~OutFileStream() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

bool OutFileStream::Close(const FILETIME* modified) {
  if (file_ == INVALID_HANDLE_VALUE) return true;
  const bool ok = !modified || SetModified(*modified);
  // The error is saved before CloseHandle, which can overwrite it, and restored afterwards so the
  // caller sees why setting the time failed.
  const DWORD error = ok ? 0 : GetLastError();
  const bool closed = CloseHandle(file_) != 0;
  // The handle is marked closed even when CloseHandle failed, so a second Close returns true and
  // the destructor does not close it again.
  file_ = INVALID_HANDLE_VALUE;
  if (error) SetLastError(error);
  return ok && closed;
}

Z7_COM7F_IMF(OutFileStream::Write(const void* data, UInt32 size, UInt32* processedSize)) {
  if (processedSize) *processedSize = 0;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    DWORD written = 0;
    // WriteFile may write less than asked, so the loop continues from where it stopped; a success
    // that wrote nothing counts as failure, or the loop would never end.
    if (!WriteFile(file_, bytes, size, &written, nullptr) || written == 0) {
      // HRESULT_FROM_WIN32(0) is S_OK, so a zero last error becomes ERROR_WRITE_FAULT to keep the
      // result a failure.
      writeError_ = written == 0 && GetLastError() == 0 ? ERROR_WRITE_FAULT : GetLastError();
      return HRESULT_FROM_WIN32(writeError_);
    }
    bytes += written;
    size -= written;
    if (processedSize) *processedSize += written;
  }
  return S_OK;
}

Z7_COM7F_IMF(OutFileStream::Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition)) {
  return SeekHandle(file_, offset, seekOrigin, newPosition);
}

Z7_COM7F_IMF(OutFileStream::SetSize(UInt64 newSize)) {
  LARGE_INTEGER current;
  LARGE_INTEGER zero{};
  // The current position is saved so resizing does not move it: at 100 with SetSize(50), the file
  // ends at 50 and the pointer is put back to 100, past the end.
  if (!SetFilePointerEx(file_, zero, &current, FILE_CURRENT)) return HRESULT_FROM_WIN32(GetLastError());
  LARGE_INTEGER target;
  target.QuadPart = static_cast<LONGLONG>(newSize);
  if (!SetFilePointerEx(file_, target, nullptr, FILE_BEGIN) || !SetEndOfFile(file_))
    return HRESULT_FROM_WIN32(GetLastError());
  return SetFilePointerEx(file_, current, nullptr, FILE_BEGIN) ? S_OK : HRESULT_FROM_WIN32(GetLastError());
}

}  // namespace quorvex::archive

#include "archive/file_streams.h"

namespace quorvex::archive {
namespace {

HRESULT SeekHandle(HANDLE file, Int64 offset, UInt32 origin, UInt64* newPosition) {
  if (origin > FILE_END) return STG_E_INVALIDFUNCTION;
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER position;
  if (!SetFilePointerEx(file, distance, &position, origin)) return HRESULT_FROM_WIN32(GetLastError());
  if (newPosition) *newPosition = static_cast<UInt64>(position.QuadPart);
  return S_OK;
}

}  // namespace

InFileStream* InFileStream::Open(const std::wstring& path, DWORD share) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  return new InFileStream(file);
}

InFileStream::~InFileStream() { CloseHandle(file_); }

Z7_COM7F_IMF(InFileStream::Read(void* data, UInt32 size, UInt32* processedSize)) {
  DWORD got = 0;
  const BOOL ok = ReadFile(file_, data, size, &got, nullptr);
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

OutFileStream* OutFileStream::Create(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  return new OutFileStream(file);
}

OutFileStream::~OutFileStream() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

bool OutFileStream::Close(const FILETIME* modified) {
  if (file_ == INVALID_HANDLE_VALUE) return true;
  bool ok = true;
  if (modified && (modified->dwLowDateTime || modified->dwHighDateTime))
    ok = SetFileTime(file_, nullptr, nullptr, modified) != 0;
  const DWORD error = ok ? 0 : GetLastError();
  ok = CloseHandle(file_) && ok;
  file_ = INVALID_HANDLE_VALUE;
  if (error) SetLastError(error);
  return ok;
}

Z7_COM7F_IMF(OutFileStream::Write(const void* data, UInt32 size, UInt32* processedSize)) {
  if (processedSize) *processedSize = 0;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(file_, bytes, size, &written, nullptr) || written == 0) {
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
  if (!SetFilePointerEx(file_, zero, &current, FILE_CURRENT)) return HRESULT_FROM_WIN32(GetLastError());
  LARGE_INTEGER target;
  target.QuadPart = static_cast<LONGLONG>(newSize);
  if (!SetFilePointerEx(file_, target, nullptr, FILE_BEGIN) || !SetEndOfFile(file_))
    return HRESULT_FROM_WIN32(GetLastError());
  return SetFilePointerEx(file_, current, nullptr, FILE_BEGIN) ? S_OK : HRESULT_FROM_WIN32(GetLastError());
}

}  // namespace quorvex::archive

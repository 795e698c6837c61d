// 7-Zip stream interfaces over Windows file handles: archives and files to
// compress are read through InFileStream, archives and extracted files are
// written through OutFileStream.
#pragma once

#include <string>

#include "archive/seven_zip_headers.h"

namespace quorvex::archive {

class InFileStream final : public IInStream, public IStreamGetSize, public CMyUnknownImp {
  Z7_COM_UNKNOWN_IMP_2(IInStream, IStreamGetSize)
  Z7_IFACE_COM7_IMP(ISequentialInStream)
  Z7_IFACE_COM7_IMP(IInStream)
  Z7_IFACE_COM7_IMP(IStreamGetSize)

 public:
  // share: FILE_SHARE_* flags other openers may hold. Null (with
  // GetLastError set) when the file cannot be opened.
  static InFileStream* Open(const std::wstring& path, DWORD share);
  ~InFileStream();

 private:
  explicit InFileStream(HANDLE file) : file_(file) {}
  HANDLE file_;
};

class OutFileStream final : public IOutStream, public CMyUnknownImp {
  Z7_COM_UNKNOWN_IMP_1(IOutStream)
  Z7_IFACE_COM7_IMP(ISequentialOutStream)
  Z7_IFACE_COM7_IMP(IOutStream)

 public:
  // Creates (or truncates) path for writing. Null (with GetLastError set)
  // on failure.
  static OutFileStream* Create(const std::wstring& path);
  ~OutFileStream();

  // Flushes and closes the file; false (with GetLastError set) on failure.
  bool Close(const FILETIME* modified = nullptr);
  // The first Windows error a write met, 0 when none.
  DWORD writeError() const { return writeError_; }

 private:
  explicit OutFileStream(HANDLE file) : file_(file) {}
  HANDLE file_;
  DWORD writeError_ = 0;
};

}  // namespace quorvex::archive

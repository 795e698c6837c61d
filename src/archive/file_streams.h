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
  // Creates (or truncates) path for writing; movable also lets MoveTo
  // rename it. Null (with GetLastError set) on failure.
  static OutFileStream* Create(const std::wstring& path, bool movable = false);
  ~OutFileStream();

  // Sets the modification time (a zero time is left alone) and closes the
  // file; false (with GetLastError set) on failure.
  bool Close(const FILETIME* modified = nullptr);

  // Through the open handle, which costs one call where the path-based
  // functions open the file again: the modification time (zero: left
  // alone), the attributes (0: left alone), and a rename to target that
  // replaces a file there unless it is read-only. MoveTo and SetAttributes
  // return false when this Windows cannot do it by handle (before Vista) or
  // on failure, MoveTo also for a stream not created movable; nothing
  // changed then.
  bool SetModified(const FILETIME& modified);
  bool SetAttributes(DWORD attributes);
  bool MoveTo(const std::wstring& target);
  // The first Windows error a write met, 0 when none.
  DWORD writeError() const { return writeError_; }

 private:
  OutFileStream(HANDLE file, bool movable) : file_(file), movable_(movable) {}
  HANDLE file_;
  bool movable_;
  DWORD writeError_ = 0;
};

}  // namespace quorvex::archive

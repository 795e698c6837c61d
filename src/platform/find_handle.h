// A directory search handle (FindFirstFileW / FindFirstFileExW) that closes
// itself on every path out of the walk. Header-only so that the archive
// library and the setup builder, which are separate binaries, share it.
#pragma once

#include <windows.h>

namespace quorvex {

class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (valid()) FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace quorvex

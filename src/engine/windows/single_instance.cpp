#include "engine/windows/single_instance.h"

#include "platform/wide_text.h"

namespace quorvex {

Text SingleInstanceMarkerPath(TextView temporaryFolder, TextView revisionCode) {
  return Text(temporaryFolder) + Text(revisionCode) + u".qvx";
}

SingleInstanceMarker::Outcome SingleInstanceMarker::Acquire(TextView path) {
  Release();
  const Text file(path);
  // CREATE_NEW decides "exists" and "create" in one step, so two setups
  // started together cannot both take the marker. Others may read or delete
  // it; the delete-on-close flag removes it with the last handle.
  handle_ = CreateFileW(Wide(file), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle_ != INVALID_HANDLE_VALUE) return Outcome::Acquired;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
      GetFileAttributesW(Wide(file)) != INVALID_FILE_ATTRIBUTES) {
    return Outcome::AlreadyRunning;
  }
  return Outcome::Unavailable;
}

void SingleInstanceMarker::Release() {
  if (handle_ == INVALID_HANDLE_VALUE) return;
  CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

}  // namespace quorvex

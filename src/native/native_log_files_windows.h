// The native log's files on the disk: appends are written through to the
// disk (FlushFileBuffers) before they return, so an undo element is safe
// before the change it undoes is made.
#pragma once

#include "native/native_log_files.h"

namespace quorvex {

class WindowsNativeLogFiles final : public NativeLogFiles {
 public:
  bool FolderExists(TextView folder) override;
  bool CreateFolder(TextView folder) override;
  bool RemoveEmptyFolder(TextView folder) override;
  bool FileExists(TextView path) override;
  std::optional<std::string> ReadFile(TextView path) override;
  bool AppendDurably(TextView path, std::string_view bytes) override;
  bool DeleteFile(TextView path) override;
};

// A fresh GUID text naming this process's runs in the native log.
Text NewNativeLogSessionId();

}  // namespace quorvex

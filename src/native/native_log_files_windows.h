// The native log's files on the disk: appends are written through to the
// disk (FlushFileBuffers) before they return, so an undo element is safe
// before the change it undoes is made. The four files stay open between the
// appends of a job (opening a file costs more than the append itself); they
// are closed before one of them is deleted, before a folder is removed and
// when the job ends.
#pragma once

#include <windows.h>

#include <map>
#include <mutex>

#include "native/native_log_files.h"
#include "platform/file_handle.h"

namespace quorvex {

class WindowsNativeLogFiles final : public NativeLogFiles {
 public:
  bool FolderExists(TextView folder) override;
  bool CreateFolder(TextView folder) override;
  bool RemoveEmptyFolder(TextView folder) override;
  bool FileExists(TextView path) override;
  std::optional<std::string> ReadFile(TextView path) override;
  bool AppendDurably(TextView path, std::string_view bytes) override;
  bool Append(TextView path, std::string_view bytes) override;
  bool MakeDurable(TextView path) override;
  bool DeleteFile(TextView path) override;
  void CloseAppendedFiles() override;

 private:
  // The open handle for appending to path (opened when missing); null when
  // it cannot be opened. Called under mutex_.
  HANDLE AppendHandle(TextView path);

  std::mutex mutex_;
  std::map<Text, FileHandle> appendHandles_;
};

// A fresh GUID text naming this process's runs in the native log.
Text NewNativeLogSessionId();

}  // namespace quorvex

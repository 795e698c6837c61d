// The file operations the native log needs. The Windows engine implements
// them over the file API (an append is written through to the disk before
// it returns); tests use an in-memory implementation that records the order
// of the writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

// windows.h names its file deletion DeleteFile through a macro, which would
// rename the method below in the units that include it first.
#ifdef DeleteFile
#undef DeleteFile
#endif

namespace quorvex {

class NativeLogFiles {
 public:
  virtual ~NativeLogFiles() = default;

  virtual bool FolderExists(TextView folder) = 0;
  // Creates folder and every missing folder above it.
  virtual bool CreateFolder(TextView folder) = 0;
  // Removes folder when it is empty; false otherwise.
  virtual bool RemoveEmptyFolder(TextView folder) = 0;

  virtual bool FileExists(TextView path) = 0;
  // The whole content; nothing when the file is missing or cannot be read.
  virtual std::optional<std::string> ReadFile(TextView path) = 0;
  // Appends bytes at the end of the file, creating it when missing (also
  // for no bytes), and returns only once they are on the disk. False when
  // any of it failed; part of the bytes may have been written then.
  virtual bool AppendDurably(TextView path, std::string_view bytes) = 0;
  // The same in two steps, so that several files can be written first and
  // made durable together: Append may leave the bytes in the system's
  // cache (where a killed process cannot lose them), MakeDurable returns
  // once what was appended to path is on the disk.
  virtual bool Append(TextView path, std::string_view bytes) { return AppendDurably(path, bytes); }
  virtual bool MakeDurable(TextView) { return true; }
  virtual bool DeleteFile(TextView path) = 0;
  // An implementation may keep the files it appends to open between
  // appends; this closes them, so that the log's files and folder can be
  // removed or copied by anyone. Called when a job of the native thread ends.
  virtual void CloseAppendedFiles() {}
};

}  // namespace quorvex

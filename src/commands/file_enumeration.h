// EnumerateFiles: the file list of a pattern (a folder and a file mask with
// wildcards), as "Find All Files" publishes it and "Delete Files Recursive"
// deletes it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/text.h"

namespace quorvex {

// How a scan on a worker thread reports its progress and learns that it
// should stop.
class EnumerationObserver {
 public:
  virtual ~EnumerationObserver() = default;
  // Asked before each folder and each entry; true ends the scan with the
  // entries found so far.
  virtual bool StopRequested() = 0;
  // A folder is about to be scanned.
  virtual void FolderStarted() = 0;
  // A file matching the mask was added to the list.
  virtual void FileFound(TextView path) = 0;
  // A folder (with its trailing backslash) could not be listed, or not to
  // its end; error is the system's code. A folder or mask that matches
  // nothing is no failure.
  virtual void ReadFailed(TextView folder, uint32_t error) {
    static_cast<void>(folder);
    static_cast<void>(error);
  }
};

// The path to open for a path as the script wrote it: the file-system view of
// the engine's bitness mode (fs_redirection.h). The list keeps the paths as
// written.
using PathToOpen = std::function<Text(TextView)>;

// The list of pattern, folder part F (with a trailing backslash) and mask M:
// first, for every subfolder S of F in the order the file system returns
// them, the list of F + S + "\" + M when recurse is set, then F + S when
// folders is set (a folder follows its own contents); then every file of F
// matching M, as F + name. Folders that are links to elsewhere are listed but
// not entered, so a scan never leaves the tree it was given. A folder that
// cannot be read contributes nothing.
std::vector<Text> EnumerateFiles(TextView pattern, bool recurse, bool folders, const PathToOpen& pathToOpen,
                                 EnumerationObserver* observer = nullptr);

}  // namespace quorvex

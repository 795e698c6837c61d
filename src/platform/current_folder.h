// The process's current folder set to a folder for as long as the owner
// lives, and put back on every way out. An empty folder leaves it as it is.
// Header-only, like FileHandle.
#pragma once

#include <windows.h>

#include <string>

#include "platform/text.h"
#include "platform/wide_text.h"

namespace quorvex {

class CurrentFolderAt {
 public:
  explicit CurrentFolderAt(const Text& folder) {
    if (folder.empty()) return;
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    saved_.resize(length);
    saved_.resize(GetCurrentDirectoryW(length, saved_.data()));
    SetCurrentDirectoryW(Wide(folder));
  }
  ~CurrentFolderAt() {
    if (!saved_.empty()) SetCurrentDirectoryW(saved_.c_str());
  }
  CurrentFolderAt(const CurrentFolderAt&) = delete;
  CurrentFolderAt& operator=(const CurrentFolderAt&) = delete;

 private:
  std::wstring saved_;
};

}  // namespace quorvex

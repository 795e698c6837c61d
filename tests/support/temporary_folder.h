// A fresh folder under the user's temporary folder for one test, removed
// with everything in it when the owner goes.
#pragma once

#include <string>
#include <string_view>

#include "platform/text.h"

namespace quorvex::test_support {

class TemporaryFolder {
 public:
  // <temporary folder><prefix>-<process id>-<counter>, created empty.
  explicit TemporaryFolder(std::wstring_view prefix);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // Without a trailing backslash.
  const std::wstring& Path() const { return path_; }
  std::wstring operator/(std::wstring_view name) const { return path_ + L"\\" + std::wstring(name); }
  // The path as engine text with a trailing backslash, as scripts write
  // folders: PathText() + u"file.txt".
  Text PathText() const;

 private:
  std::wstring path_;
};

// Deletes a folder tree, read-only and hidden entries and paths longer than
// MAX_PATH included; junctions and links go without what they point at. A
// missing folder is fine.
void RemoveTree(const std::wstring& path);

}  // namespace quorvex::test_support

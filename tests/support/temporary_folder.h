// A fresh folder under the user's temporary folder for one test, removed
// with everything in it when the owner goes.
#pragma once

#include <string>
#include <string_view>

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

 private:
  std::wstring path_;
};

// Deletes a folder tree, read-only files included; missing is fine.
void RemoveTree(const std::wstring& path);

}  // namespace quorvex::test_support

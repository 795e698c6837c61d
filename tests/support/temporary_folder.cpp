/*
 * Makes a per-test folder under the user's temporary folder and deletes whole trees. The
 * constructor names the folder from a prefix, the process id and a process-wide counter, removes
 * any leftover of that name, then creates it; the destructor removes it again. RemoveTree trims
 * trailing backslashes, turns the path into its long form and hands it to RemoveLongTree, which
 * empties each folder before removing it.
 */
#include "tests/support/temporary_folder.h"

#include <windows.h>

#include <atomic>

#include "platform/find_handle.h"
#include "platform/wide_text.h"
#include "tests/support/long_path.h"

namespace quorvex::test_support {
namespace {

void RemoveLongTree(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  const FindHandle find(FindFirstFileW((path + L"\\*").c_str(), &data));
  if (find.valid()) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      // Attributes are reset first because read-only entries refuse deletion.
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      const bool folder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
      // A junction or folder link goes as a link: what it points at is not
      // the test's to delete.
      if (folder && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // Contents go before the folder itself, which is removed at the end of that call once
        // empty.
        RemoveLongTree(child);
      } else if (folder) {
        RemoveDirectoryW(child.c_str());
      } else {
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(find.get(), &data));
  }
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW(path.c_str());
}

}  // namespace

TemporaryFolder::TemporaryFolder(std::wstring_view prefix) {
  // Static and atomic, so two folders with the same prefix in one process, even from different
  // threads, get different names.
  static std::atomic<unsigned> counter{0};
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  path_ = std::wstring(temp) + std::wstring(prefix) + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(++counter);
  RemoveTree(path_);  // left over by a killed earlier run
  CreateDirectoryW(path_.c_str(), nullptr);
}

TemporaryFolder::~TemporaryFolder() { RemoveTree(path_); }

Text TemporaryFolder::PathText() const { return FromWide(path_) + u"\\"; }

void RemoveTree(const std::wstring& path) {
  std::wstring trimmed = path;
  while (trimmed.size() > 3 && trimmed.back() == L'\\') trimmed.pop_back();
  RemoveLongTree(LongPathForm(trimmed));
}

}  // namespace quorvex::test_support

// The temporary folder and RemoveTree against the real file system: what a
// test leaves in its folder goes with it, whatever its attributes and
// however deep.
#include "tests/support/temporary_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/long_path.h"

namespace quorvex::test_support {
namespace {

// Goes through the long form, so entries deeper than MAX_PATH are seen too.
bool Exists(const std::wstring& path) { return GetFileAttributesW(LongPathForm(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

void MakeFile(const std::wstring& path, DWORD attributes) {
  const HANDLE file = CreateFileW(LongPathForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  // An ASSERT in a void helper returns only from the helper; the test itself goes on after a
  // failure.
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  ASSERT_TRUE(SetFileAttributesW(LongPathForm(path).c_str(), attributes));
}

TEST(TemporaryFolder, GoesWithReadOnlyHiddenAndDeepEntries) {
  std::wstring path;
  {
    const TemporaryFolder folder(L"qvx-temporary-folder");
    path = folder.Path();
    ASSERT_TRUE(Exists(path));
    EXPECT_EQ(folder.PathText().back(), u'\\');
    MakeFile(folder / L"readonly.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    std::wstring deep = folder.Path();
    for (int level = 0; level < 6; ++level) {
      // Six levels of 61-character names, each with its backslash, add 372 characters, past
      // MAX_PATH whatever the temporary folder is.
      deep += L"\\" + std::wstring(60, L'd') + std::to_wstring(level);
      ASSERT_TRUE(CreateDirectoryW(LongPathForm(deep).c_str(), nullptr));
    }
    ASSERT_GT(deep.size(), static_cast<size_t>(MAX_PATH));
    MakeFile(deep + L"\\deep.txt", FILE_ATTRIBUTE_READONLY);
    // The deepest folder is made read-only as well, so removal must reset folders' attributes and
    // not only files'.
    ASSERT_TRUE(SetFileAttributesW(LongPathForm(deep).c_str(), FILE_ATTRIBUTE_READONLY));
  }
  // The folder went out of scope above, so its destructor has already run.
  EXPECT_FALSE(Exists(path));
}

}  // namespace
}  // namespace quorvex::test_support

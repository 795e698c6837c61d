/*
 * Test helpers that write, read and inspect files through Windows handles rather than streams, so
 * the share mode of each open is explicit. WriteTestFile and FileBytesOf move exact bytes,
 * IdentityOf tells a rewritten file from a replaced one, HoldUnreadable keeps a file locked
 * against other readers, and NamesIn lists a folder.
 */
#include "tests/e2e/file_machine.h"

#include <algorithm>

#include "platform/find_handle.h"
#include "tests/e2e/setup_fixture.h"

namespace quorvex::e2e {

::testing::AssertionResult WriteTestFile(const std::wstring& path, std::string_view bytes) {
  // Share mode 0 makes the create fail if anyone holds the file; CREATE_ALWAYS empties an existing
  // file.
  const test_support::UniqueHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return ::testing::AssertionFailure() << "cannot create " << ToUtf8(path) << ": " << GetLastError();
  DWORD written = 0;
  // A short write counts as failure even when WriteFile itself succeeds.
  if (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    return ::testing::AssertionFailure() << "cannot write " << ToUtf8(path) << ": " << GetLastError();
  }
  return ::testing::AssertionSuccess();
}

std::optional<std::string> FileBytesOf(const std::wstring& path) {
  const test_support::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return std::nullopt;
  std::string bytes;
  char buffer[64 * 1024];
  DWORD got = 0;
  while (ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return bytes;
}

std::optional<FileIdentity> IdentityOf(const std::wstring& path) {
  // Access 0 asks only for metadata, so even a file held open for reading or writing can be
  // queried.
  const test_support::UniqueHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!file.Valid() || !GetFileInformationByHandle(file.Get(), &information)) return std::nullopt;
  return FileIdentity{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
}

test_support::UniqueHandle HoldUnreadable(const std::wstring& path) {
  // Sharing only delete rejects other opens for reading or writing; the caller must check Valid.
  return test_support::UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::vector<std::string> NamesIn(const std::wstring& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  const FindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &data));
  if (!find.valid()) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(ToUtf8(name));
  } while (FindNextFileW(find.get(), &data));
  // FindFirstFileW returns names in file-system order, so sorting makes the result comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quorvex::e2e

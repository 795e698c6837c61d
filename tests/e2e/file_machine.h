// Files as an end-to-end test prepares and inspects them through the Windows
// API: exact bytes in and out, whether a file is still the same file (not
// rewritten and replaced), a file held open so that nobody else can read it,
// and the names a folder holds.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/unique_handle.h"

namespace quorvex::e2e {

::testing::AssertionResult WriteTestFile(const std::wstring& path, std::string_view bytes);
// The file's bytes; nothing when it is missing or cannot be read.
std::optional<std::string> FileBytesOf(const std::wstring& path);

// Which file a path names: a file written in place keeps its identity, one
// replaced by another file (written elsewhere and renamed over it) does not.
struct FileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOf(const std::wstring& path);

// Opens the file so that, until the handle goes, nobody else can open it to
// read or write it. Deleting it stays allowed, so where the system lets an
// open file be renamed over, only a program's own care keeps the content of
// a file it could not read.
test_support::UniqueHandle HoldUnreadable(const std::wstring& path);

// The names of the files and folders in folder, sorted.
std::vector<std::string> NamesIn(const std::wstring& folder);

}  // namespace quorvex::e2e

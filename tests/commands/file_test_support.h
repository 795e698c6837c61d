// Byte-level file helpers for the tests of the commands that read and change
// file content under Wine.
#pragma once

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/text.h"
#include "windows_test_support.h"

namespace quorvex::testing {

inline void WriteBytes(const Text& path, std::string_view bytes) {
  std::ofstream file(std::filesystem::path(std::wstring(path.begin(), path.end())), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good()) << TextToUtf8(path);
}

// The file's bytes, or "<missing>" when it cannot be opened.
inline std::string ReadBytes(const Text& path) {
  std::ifstream file(std::filesystem::path(std::wstring(path.begin(), path.end())), std::ios::binary);
  if (!file) return "<missing>";
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// The names in folder (not "." and ".."), sorted by the system.
inline std::vector<Text> FolderEntries(const Text& folder) {
  std::vector<Text> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Wide(folder + u"*"), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const Text name = FromWide(found.cFileName);
    if (name != u"." && name != u"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quorvex::testing

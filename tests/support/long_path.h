// Paths in the form that passes MAX_PATH, for helpers that walk whole trees
// a test made ("\\?\C:\..." or "\\?\UNC\server\..."); relative and already
// long paths stay as they are.
#pragma once

#include <string>

namespace quorvex::test_support {

inline std::wstring LongPathForm(const std::wstring& path) {
  if (path.rfind(L"\\\\?\\", 0) == 0) return path;
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return L"\\\\?\\" + path;
  if (path.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + path.substr(2);
  return path;
}

}  // namespace quorvex::test_support

/*
 * Turns entry strings into a flat list of DiskItems by walking the disk. AddDiskEntry cleans an
 * entry, resolves it to a full path and picks one case: a wildcard over a folder's children, a
 * drive root, or a single file or folder. AddChildren and AddTree call each other so that each
 * folder is followed by everything below it. The archive name is built from a prefix that grows by
 * one folder name per level. RemoveDuplicateNames then drops earlier items whose names collide
 * without regard to case, keeping the later one.
 */
#include "archive/disk_items.h"

#include <map>

#include "archive/file_system.h"
#include "archive/item_names.h"
#include "platform/find_handle.h"
#include "platform/text.h"

namespace quorvex::archive {
namespace {

bool HasWildcard(const std::wstring& text) { return text.find_first_of(L"*?") != std::wstring::npos; }

DiskItem FromFindData(const WIN32_FIND_DATAW& data, const std::wstring& diskPath, const std::wstring& name) {
  DiskItem item;
  item.name = name;
  item.diskPath = diskPath;
  item.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Joins the two 32-bit halves into one size, and folders always get 0; for example high 1 and
  // low 5 give 4294967301.
  item.size = item.isFolder ? 0 : (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  item.attributes = data.dwFileAttributes;
  item.created = data.ftCreationTime;
  item.accessed = data.ftLastAccessTime;
  item.modified = data.ftLastWriteTime;
  return item;
}

// Declared ahead because AddChildren and AddTree call each other recursively.
void AddTree(const DiskItem& item, std::vector<DiskItem>& items);

// Children of folder whose names match pattern (all when empty), each added
// with everything below it under prefix + name.
void AddChildren(const std::wstring& folder, const std::wstring& pattern, const std::wstring& prefix,
                 std::vector<DiskItem>& items) {
  WIN32_FIND_DATAW data;
  FindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &data));
  if (find.get() == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = data.cFileName;
    // Skipping "." and ".." keeps the walk from re-entering the same folder or climbing to its
    // parent without end.
    if (name == L"." || name == L"..") continue;
    if (!pattern.empty() && !EntryMatches(pattern, name)) continue;
    AddTree(FromFindData(data, folder + L"\\" + name, prefix + name), items);
  } while (FindNextFileW(find.get(), &data));
}

void AddTree(const DiskItem& item, std::vector<DiskItem>& items) {
  items.push_back(item);
  // A folder that is a reparse point is pushed as an item but not entered, so a junction or link
  // is not followed into whatever it points at.
  if (item.isFolder && !(item.attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    AddChildren(item.diskPath, L"", item.name + L"\\", items);
}

}  // namespace

bool AddDiskEntry(const std::wstring& entry, bool withFolder, std::vector<DiskItem>& items) {
  std::wstring path = entry;
  // A bare name arrives as "\\name": it means the name in the current folder.
  if (path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' && path.find(L'\\', 2) == std::wstring::npos)
    path = path.substr(2);
  // Forward slashes become backslashes so the trimming below and find_last_of see one separator;
  // trailing backslashes are then stripped, though a one-character path is left as it is.
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  while (path.size() > 1 && path.back() == L'\\') path.pop_back();
  path = FullPath(path);
  if (path.empty()) return false;
  // With no backslash, separator is npos and npos + 1 wraps to 0, so last is the whole path.
  const size_t separator = path.find_last_of(L'\\');
  const std::wstring last = path.substr(separator + 1);
  if (HasWildcard(last)) {
    const std::wstring folder = path.substr(0, separator);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // A bare "*" becomes the empty pattern that AddChildren treats as match-all; any other
    // wildcard goes through EntryMatches per child.
    AddChildren(folder, last == L"*" ? L"" : last, L"", items);
    return true;
  }
  WIN32_FIND_DATAW data;
  {
    FindHandle find(FindFirstFileW(path.c_str(), &data));
    if (find.get() == INVALID_HANDLE_VALUE) {
      // FindFirstFile cannot look at a drive root; take its attributes alone.
      const DWORD attributes = GetFileAttributesW(path.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
      AddChildren(path, L"", L"", items);
      return true;
    }
  }
  // The item is named by its last component only, so a single file or a withFolder folder sits at
  // the archive root.
  DiskItem item = FromFindData(data, path, last);
  // Without withFolder a folder's own item is not stored; its children go in under an empty
  // prefix.
  if (item.isFolder && !withFolder)
    AddChildren(path, L"", L"", items);
  else
    AddTree(item, items);
  return true;
}

void RemoveDuplicateNames(std::vector<DiskItem>& items) {
  // Maps each lowercased name to the index of its last occurrence; the second pass keeps only the
  // item at that index, in the original order. For example "A.txt" at 0 and "a.txt" at 3 keep only
  // item 3.
  std::map<std::u16string, size_t> lastOf;
  for (size_t i = 0; i < items.size(); ++i) {
    // wchar_t and char16_t are both 16-bit on Windows, so the name's code units are reread as
    // char16_t without conversion.
    std::u16string key(reinterpret_cast<const char16_t*>(items[i].name.data()), items[i].name.size());
    lastOf[LowerText(key)] = i;
  }
  std::vector<DiskItem> kept;
  for (size_t i = 0; i < items.size(); ++i) {
    std::u16string key(reinterpret_cast<const char16_t*>(items[i].name.data()), items[i].name.size());
    if (lastOf[LowerText(key)] == i) kept.push_back(std::move(items[i]));
  }
  items = std::move(kept);
}

}  // namespace quorvex::archive

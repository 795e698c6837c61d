// The files and folders named by CreateArchive's entries, found on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

namespace quorvex::archive {

struct DiskItem {
  std::wstring name;      // archive path
  std::wstring diskPath;  // full path on disk
  bool isFolder = false;
  uint64_t size = 0;
  uint32_t attributes = 0;
  FILETIME created{}, accessed{}, modified{};
};

// Adds the items of one entry: a file (stored under its name), a folder
// (with its own name as the root when withFolder, else its contents at the
// root), or a folder followed by a wildcard name ("dir\*", "dir\*.txt": the
// matching children of the folder, each with everything below it). Folders
// that are reparse points are stored but not entered. Returns false when the
// file or folder does not exist.
bool AddDiskEntry(const std::wstring& entry, bool withFolder, std::vector<DiskItem>& items);

// Keeps the last item of each name (compared without regard to case).
void RemoveDuplicateNames(std::vector<DiskItem>& items);

}  // namespace quorvex::archive

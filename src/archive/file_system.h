// Small file-system helpers for writing extracted files and archives.
#pragma once

#include <string>

#include <windows.h>

namespace quorvex::archive {

// The absolute form of path (GetFullPathNameW); empty on failure.
std::wstring FullPath(const std::wstring& path);

// Creates folder and every missing folder above it. True when it exists as
// a folder afterwards.
bool CreateFolderTree(const std::wstring& folder);

// A name beside path that no other thread or process of this machine picks.
std::wstring TemporaryNameBeside(const std::wstring& path);

// Replaces target by source (a finished temporary file), clearing a
// read-only attribute of the target first.
bool ReplaceFile(const std::wstring& source, const std::wstring& target);

}  // namespace quorvex::archive

// Small file-system helpers for writing extracted files and archives.
#pragma once

#include <string>

#include <windows.h>

#include "archive/file_streams.h"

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

// Puts a finished file in place: the file written to temporary through
// stream (created movable) gets its modification time, replaces target
// (read-only or not) and then gets attributes (0: none set; failing to set
// them does not fail the file). The stream is closed afterwards. False when the time or the replacement failed; target
// is then as it was and the temporary file is left for the caller.
bool PlaceFile(OutFileStream& stream, const std::wstring& temporary, const std::wstring& target,
               const FILETIME& modified, DWORD attributes);

}  // namespace quorvex::archive

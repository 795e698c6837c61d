// Where the library's 7z.dll comes from: the copy carried inside qvx.lib as
// a resource is written into the folder given to Set7zipDllDirectory (when
// missing there or different) and loaded from that full path only.
#pragma once

#include <string>

#include "archive/seven_zip_engine.h"

namespace quorvex::archive {

// Remembers the folder; the next AcquireEngine places and loads 7z.dll there.
void SetEngineFolder(const std::wstring& folder);

// The engine for the current folder, placed and loaded on first use; null
// with a reason in error when no folder was set, the file cannot be written,
// or the module cannot be loaded.
const SevenZipEngine* AcquireEngine(std::wstring& error);

// Makes sure folder\7z.dll holds exactly the bytes given, writing them to a
// temporary name in the same folder and renaming it into place, so that a
// concurrent reader (another process placing the same file) never sees a
// partial file. True when the file is in place.
bool PlaceFile(const std::wstring& path, const void* bytes, size_t size, std::wstring& error);

}  // namespace quorvex::archive

// The file work of writing a setup, through the Windows API. Failures come
// back as false with the system's reason in error.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace quorvex::builder {

std::optional<std::string> ReadWholeFile(const Text& path, Text& error);
bool WriteWholeFile(const Text& path, std::string_view bytes, Text& error);
bool CopyOneFile(const Text& from, const Text& to, Text& error);
// Creates the folder and every missing parent.
bool CreateFolders(const Text& path, Text& error);
bool FolderExists(const Text& path);
bool PathExists(const Text& path);
// Removes a file or a folder with everything below it; true when nothing is left.
bool RemoveTree(const Text& path);
// Renames within one volume, replacing an existing file.
bool MoveReplacing(const Text& from, const Text& to, Text& error);
// The system's message for an error code, with the code.
Text SystemMessage(unsigned long code);
// "/" made "\" for Win32 paths.
Text WindowsPath(TextView path);
// The folder of this program, with a trailing backslash.
Text ProgramFolder();
// The folder below the user's temporary folder that keeps the 7z.dll of
// the archive library at libraryPath: named after that file's size and time,
// so every build with the same library shares it and a different library
// gets its own. It is kept (the module stays loaded while the builder runs).
Text ArchiveEngineFolder(const Text& libraryPath, Text& error);

}  // namespace quorvex::builder

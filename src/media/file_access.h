// Whole-file reads and writes and the few file-system questions the archive
// wrappers ask, on the engine's UTF-16 paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace quorvex {

bool FileExists(TextView path);
std::optional<std::string> ReadWholeFile(TextView path);
// Replaces the file's content.
bool WriteWholeFile(TextView path, std::string_view content);
// The user's temporary folder, long-name form, with a trailing backslash.
Text TemporaryFolder();
// The full path of this process's executable.
Text OwnExecutablePath();
Text AbsolutePath(TextView path);

}  // namespace quorvex

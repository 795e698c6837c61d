// The file and folder commands: "Does File/Folder Exist", "Is File Locked",
// "Get File Version", "Check File Version", "Check Disk Space", "Find All
// Files" and "Delete Files Recursive". Each runs in the file-system view of
// the engine's bitness mode. Missing files and folders are no errors: they
// give "FALSE", "0.0.0.0", "0" or an empty list.
#pragma once

#include "engine/command_context.h"

namespace quorvex {

void RunDoesFileFolderExist(CommandContext& context);
void RunIsFileLocked(CommandContext& context);
void RunGetFileVersion(CommandContext& context);
void RunCheckFileVersion(CommandContext& context);
void RunCheckDiskSpace(CommandContext& context);
void RunFindAllFiles(CommandContext& context);
void RunDeleteFilesRecursive(CommandContext& context);

}  // namespace quorvex

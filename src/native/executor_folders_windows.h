// "Create Folder" and "Delete Files".
#pragma once

#include <vector>

#include "native/action_executor.h"
#include "platform/text.h"

namespace quorvex {

// Block: folder. Creates it with every missing parent; logs "Delete Folder"
// for the folders it creates (nothing when the folder exists).
bool ExecuteCreateFolder(ExecutorHost& host, const std::vector<Text>& fields);

// Block: folder, mask. Deletes the matching files of the folder (not its
// subfolders); failures are ignored, nothing is logged for uninstall.
bool ExecuteDeleteFiles(ExecutorHost& host, const std::vector<Text>& fields);

// The folder made by a nested "Create Folder" when it is missing: false
// when the nested action was aborted or failed.
bool EnsureFolder(ExecutorHost& host, const Text& folder);

}  // namespace quorvex

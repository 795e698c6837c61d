// The executors that put files in place: "Install Files" (the command's
// payload group) and "Copy/Move Local Files" (files already on the
// machine).
#pragma once

// Before the engine's headers, so that the undo kind DeleteFile keeps its
// name (undo_element.h lifts the system's macro of that name).
#include <windows.h>

#include <vector>

#include "native/action_executor.h"
#include "platform/text.h"

namespace quorvex {

// Block: header, target folder, read-only, hidden, system, stop if not
// installed, self-register, shared, permanent, only if absent. The group's
// files come from the PayloadFileTable the engine provides.
bool ExecuteInstallFiles(ExecutorHost& host, const std::vector<Text>& fields);

// Block: source folder, mask, target folder, copy flag, recursive flag,
// new name.
bool ExecuteCopyMoveLocalFiles(ExecutorHost& host, const std::vector<Text>& fields);

}  // namespace quorvex

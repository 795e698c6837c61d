// "Create Shortcut", "Advertised Shortcut" and "Create File Type".
#pragma once

// Before the engine's headers, so that the undo kind DeleteFile keeps its
// name (undo_element.h lifts the system's macro of that name).
#include <windows.h>

#include <vector>

#include "native/action_executor.h"
#include "platform/text.h"

namespace quorvex {

// Block: name, description, folder, target, arguments, working folder, icon
// file, icon index, show command ("0" normal, "1" maximised, "2" minimised).
bool ExecuteCreateShortcut(ExecutorHost& host, const std::vector<Text>& fields);
// The native engine has nothing to do for an advertised shortcut.
bool ExecuteAdvertisedShortcut(ExecutorHost& host, const std::vector<Text>& fields);
// Block: type name, program, description, icon file, icon index,
// extensions (comma text), verbs (comma text of comma texts: name,
// arguments, DDE command, DDE application, DDE topic).
bool ExecuteCreateFileType(ExecutorHost& host, const std::vector<Text>& fields);

}  // namespace quorvex

// "Install Assembly": payload assemblies into the global assembly cache
// (with the product code as their install reference) or copied into a
// folder; and the "Remove Assembly" undo step. A system without an assembly
// cache fails the step through the error processor: the action never
// completes with the assembly missing.
#pragma once

// Before the engine's headers, so that the undo kind DeleteFile keeps its
// name (undo_element.h lifts the system's macro of that name).
#include <windows.h>

#include <vector>

#include "native/action_executor.h"
#include "native/undo_replay.h"
#include "platform/text.h"

namespace quorvex {

// Block: header, target folder, into the assembly cache (flag). Each file's
// second value in the file table is the assembly's name.
bool ExecuteInstallAssembly(ExecutorHost& host, const std::vector<Text>& fields);

UndoStepResult UndoRemoveAssembly(ExecutorHost& host, const RemoveAssembly& element);

}  // namespace quorvex

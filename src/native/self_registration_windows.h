// Self-registration of installed libraries and programs through the
// system's regsvr32 (libraries) or the program's own /regserver switch, and
// taking it back.
#pragma once

// Before the engine's headers, so that the undo kind DeleteFile keeps its
// name (undo_element.h lifts the system's macro of that name).
#include <windows.h>

#include "native/action_executor.h"
#include "native/executor_retry.h"
#include "platform/text.h"

namespace quorvex {

// Registers target now, or, when deferred (the old file was moved aside
// and is still loaded), at the next logon through a RunOnce entry. Logs
// "Unregister File" first when logUndo.
StepOutcome RegisterFile(ExecutorHost& host, const Text& target, bool deferred, bool logUndo);

// Unregisters file (regsvr32 /u /s, or /unregserver for a program); a file
// that is gone needs nothing.
StepOutcome UnregisterFileOnMachine(ExecutorHost& host, const Text& file);

}  // namespace quorvex

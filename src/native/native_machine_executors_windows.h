// The executors the engine runs on the machine: the installation commands'
// steps (FindActionExecutor) and the undo of every undo element kind
// (UndoOnMachine), as the native thread takes them.
#pragma once

#include "native/native_thread_windows.h"

namespace quorvex {

NativeExecutors MachineExecutors();

}  // namespace quorvex

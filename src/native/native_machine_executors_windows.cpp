/*
 * Bundles the action-executor lookup and UndoOnMachine into the NativeExecutors the native thread
 * calls.
 */
#include "native/native_machine_executors_windows.h"

#include "native/executors.h"

namespace quorvex {

NativeExecutors MachineExecutors() {
  return NativeExecutors{[](TextView command) { return FindActionExecutor(command); }, &UndoOnMachine};
}

}  // namespace quorvex

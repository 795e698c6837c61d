// The machine services of the command library on Windows: environment,
// temporary files and path names through the Windows API, inside the file-
// system view of the engine's bitness mode.
#pragma once

#include "commands/command_services.h"

namespace quorvex {

// One stateless instance for the process; the engine installs it in its
// EngineState at start.
CommandSystem& WindowsCommandSystem();

}  // namespace quorvex

// The registry of this machine (and of remote ones, through
// RegConnectRegistryW) as the registry commands use it.
#pragma once

#include "commands/registry_access.h"

namespace quorvex {

// One stateless instance for the process; the engine installs it in its
// EngineState at start.
RegistryAccess& WindowsRegistryAccess();

}  // namespace quorvex

// Commands that read or delete registry data at once, on this computer or on
// a remote one: "Read Registry", "Check Registry", "Find All Registry",
// "Delete Registry". They reach the registry through EngineState::registry.
#pragma once

#include "engine/command_context.h"

namespace quorvex {

void RunReadRegistry(CommandContext& context);
void RunCheckRegistry(CommandContext& context);
void RunFindAllRegistry(CommandContext& context);
void RunDeleteRegistry(CommandContext& context);

}  // namespace quorvex

// "Remove Assemblies": removes from the global assembly cache the
// assemblies the setup's installer database (MSIFILE) lists, by running the
// assembly-cache tools one after another for each assembly until one of
// them ends with 0. The tools the engine carries are written into the
// support folder first. What happened is written to the execution log; the
// command has no result and never stops the script.
#pragma once

#include "engine/command_context.h"

namespace quorvex {

void RunRemoveAssemblies(CommandContext& context);

}  // namespace quorvex

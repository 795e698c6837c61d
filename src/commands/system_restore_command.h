// "System Restore": begins a restore point (its sequence number or a
// status text as the result) or ends one, and removes it when asked,
// through the system's restore-point service.
#pragma once

#include "engine/command_context.h"

namespace quorvex {

void RunSystemRestore(CommandContext& context);

}  // namespace quorvex

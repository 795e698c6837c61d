// Commands that set variables or read them from the process: "Set Variable",
// "Localization Variable", "Get Environment", "Get Temporary File".
#pragma once

#include "engine/command_context.h"

namespace quorvex {

void RunSetVariable(CommandContext& context);
void RunLocalizationVariable(CommandContext& context);
void RunGetEnvironment(CommandContext& context);
void RunGetTemporaryFile(CommandContext& context);

}  // namespace quorvex

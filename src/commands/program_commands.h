// The program, process and service commands that act at once: "Run
// Program", "Check Process", "Terminate Process", "Terminate Program" and
// "Check Service".
#pragma once

#include "engine/command_context.h"

namespace quorvex {

void RunRunProgram(CommandContext& context);
void RunCheckProcess(CommandContext& context);
void RunTerminateProcess(CommandContext& context);
void RunTerminateProgram(CommandContext& context);
void RunCheckService(CommandContext& context);

}  // namespace quorvex

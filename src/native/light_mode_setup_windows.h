// "Run Light Mode Setup": a light setup file (a compiled setup without the
// engine) is made runnable by putting the running engine's program image in
// front of it, run as "Run Program" runs a program, and put back as it was.
#pragma once

#include "engine/command_context.h"

namespace quorvex {

void RunRunLightModeSetup(CommandContext& context);

}  // namespace quorvex

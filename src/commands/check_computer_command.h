// "Check Computer": whether a computer answers a WMI connection to its
// root\CIMV2 namespace, within the time-out the script gives and unless the
// user cancels; a connection still trying then is left to end on its own.
#pragma once

#include "engine/command_context.h"

namespace quorvex {

void RunCheckComputer(CommandContext& context);

}  // namespace quorvex

// "Is Native Setup Installed": whether the native log of a product lies in
// its engine cache (ProductLogExists).
#pragma once

#include "engine/command_context.h"

namespace quorvex {

void RunIsNativeSetupInstalled(CommandContext& context);

}  // namespace quorvex

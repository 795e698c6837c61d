// The system information commands: "Get System Settings", "Get OS or SP
// Level", "Get Folder Location" and "Is MSI Setup Installed". They read the
// machine in the registry view and file-system view of the bitness mode.
#pragma once

#include "engine/command_context.h"

namespace quorvex {

void RunGetSystemSettings(CommandContext& context);
void RunGetOsOrSpLevel(CommandContext& context);
void RunGetFolderLocation(CommandContext& context);
void RunIsMsiSetupInstalled(CommandContext& context);

}  // namespace quorvex

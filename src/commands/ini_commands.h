// "Get INI File Settings": reads one key of an INI file through the
// system's profile API. (Changing INI files is an installation action.)
#pragma once

#include "engine/command_context.h"

namespace quorvex {

void RunGetIniFileSettings(CommandContext& context);

}  // namespace quorvex

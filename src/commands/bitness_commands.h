// "Set 64 Bit Mode" and the texts of the bitness modes as action records and
// native logs keep them.
#pragma once

#include <optional>

#include "engine/command_context.h"

namespace quorvex {

void RunSet64BitMode(CommandContext& context);

// "Win32", "x64" or "ia64".
TextView BitnessModeText(BitnessMode mode);
// The mode of one of those texts (exact), or nothing.
std::optional<BitnessMode> ParseBitnessMode(TextView text);

}  // namespace quorvex

#include "commands/bitness_commands.h"

#include "commands/command_conventions.h"

namespace quorvex {

// Parameters 1, 2, 3 select "Win32", "ia64", "x64"; the last one set wins and
// none set leaves the mode as it is.
void RunSet64BitMode(CommandContext& context) {
  static constexpr BitnessMode kModes[] = {BitnessMode::Win32, BitnessMode::IA64, BitnessMode::X64};
  for (int n = 1; n <= 3; ++n) {
    if (FlagParameter(context, n)) context.engine.bitnessView.mode = kModes[n - 1];
  }
}

TextView BitnessModeText(BitnessMode mode) {
  switch (mode) {
    case BitnessMode::X64:
      return u"x64";
    case BitnessMode::IA64:
      return u"ia64";
    case BitnessMode::Win32:
      break;
  }
  return u"Win32";
}

std::optional<BitnessMode> ParseBitnessMode(TextView text) {
  for (BitnessMode mode : {BitnessMode::Win32, BitnessMode::X64, BitnessMode::IA64}) {
    if (text == BitnessModeText(mode)) return mode;
  }
  return std::nullopt;
}

}  // namespace quorvex

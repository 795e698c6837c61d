/*
 * Runs the "Set 64 Bit Mode" handler on three flag parameters (Win32, IA64, x64) and checks the
 * resulting engine.bitnessView.mode. It also checks that each BitnessMode's text parses back to
 * the same mode.
 */
#include "commands/bitness_commands.h"

#include "command_test_support.h"

namespace quorvex::testing {
namespace {

class Set64BitMode : public CommandTest {};

// The flags are applied in the order Win32, IA64, x64. For example TRUE,TRUE,FALSE ends as IA64.
// "TRUE", "true" and "-1" count as set. "1", "yes" and "" do not, so when no flag is set the
// previous mode is kept.
TEST_F(Set64BitMode, LastSelectedModeWins) {
  struct Case {
    BitnessMode before;
    TextView win32;
    TextView ia64;
    TextView x64;
    BitnessMode after;
  };
  const Case cases[] = {
      {BitnessMode::Win32, u"FALSE", u"FALSE", u"TRUE", BitnessMode::X64},
      {BitnessMode::Win32, u"FALSE", u"true", u"FALSE", BitnessMode::IA64},
      {BitnessMode::X64, u"-1", u"FALSE", u"FALSE", BitnessMode::Win32},
      {BitnessMode::Win32, u"TRUE", u"TRUE", u"TRUE", BitnessMode::X64},
      {BitnessMode::Win32, u"TRUE", u"TRUE", u"FALSE", BitnessMode::IA64},
      {BitnessMode::X64, u"FALSE", u"FALSE", u"FALSE", BitnessMode::X64},
      {BitnessMode::IA64, u"1", u"yes", u"", BitnessMode::IA64},
  };
  for (const Case& c : cases) {
    engine.bitnessView.mode = c.before;
    Run(RunSet64BitMode, u"Set 64 Bit Mode", {c.win32, c.ia64, c.x64});
    EXPECT_EQ(BitnessModeText(engine.bitnessView.mode), BitnessModeText(c.after))
        << TextToUtf8(c.win32) << "," << TextToUtf8(c.ia64) << "," << TextToUtf8(c.x64);
  }
}

TEST(BitnessModeTexts, RoundTrip) {
  for (BitnessMode mode : {BitnessMode::Win32, BitnessMode::X64, BitnessMode::IA64}) {
    EXPECT_EQ(ParseBitnessMode(BitnessModeText(mode)), mode);
  }
  EXPECT_EQ(BitnessModeText(BitnessMode::X64), u"x64");
  // Parsing is case-sensitive: the text form is lowercase "x64", so "X64" and "" are rejected.
  EXPECT_EQ(ParseBitnessMode(u"X64"), std::nullopt);
  EXPECT_EQ(ParseBitnessMode(u""), std::nullopt);
}

}  // namespace
}  // namespace quorvex::testing

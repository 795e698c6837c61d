// When "Run Program As" with "$ZARP_UAC$" starts with the desktop shell's
// token rather than as the engine's user.
#include "commands/desktop_user_rules.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

TEST(DesktopUserRule, OnlyAnElevatedEngineBelowAMediumShellStartsWithTheShellsToken) {
  struct Case {
    const char* why;
    DesktopUserFacts facts;
    bool shellToken;
  };
  const Case cases[] = {
      {"elevated engine, medium shell", {true, 0x3000, 0x2000}, true},
      {"before Vista", {false, 0x3000, 0x2000}, false},
      {"engine not elevated", {true, 0x2000, 0x2000}, false},
      {"engine at system level", {true, 0x4000, 0x2000}, false},
      {"shell elevated too (no split token)", {true, 0x3000, 0x3000}, false},
      {"shell above medium", {true, 0x3000, 0x2100}, false},
      {"no shell window", {true, 0x3000, std::nullopt}, false},
      {"own level unreadable", {true, std::nullopt, 0x2000}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LevelsCallForDesktopUserStart(c.facts), c.shellToken) << c.why;
  }
}

}  // namespace
}  // namespace quorvex

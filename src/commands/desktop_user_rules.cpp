/*
 * Applies the desktop-user start rule to the OS and integrity-level facts.
 */
#include "commands/desktop_user_rules.h"

namespace quorvex {

bool LevelsCallForDesktopUserStart(const DesktopUserFacts& facts) {
  // An unread level compares unequal, so it never calls for the start.
  return facts.vistaOrLater && facts.engineLevel == kHighIntegrityLevel && facts.shellLevel == kMediumIntegrityLevel;
}

}  // namespace quorvex

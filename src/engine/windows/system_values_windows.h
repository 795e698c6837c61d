// What the runner's host reads from the machine itself for the predefined
// variables: the registered owner and organisation of Windows (USERNAME,
// USERCOMPANY), administrator rights (ALLUSERS) and glass (GLASS).
#pragma once

#include "platform/text.h"

namespace quorvex {

struct RegisteredUser {
  Text owner;         // RegisteredOwner
  Text organization;  // RegisteredOrganization
};

// From HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion in the 64-bit view
// on 64-bit Windows (where Windows keeps them); "" for a value that is
// missing or not a text.
RegisteredUser ReadRegisteredUser();

// Whether the process runs with administrator rights: its token holds the
// Administrators group enabled and, where Windows knows elevation, is
// elevated.
bool RunsAsAdministrator();

// The desktop window manager reports composition enabled, or (from Windows
// Vista on) composition is off but visual styles are active. False where the
// desktop window manager is absent.
bool DesktopGlassEnabled();

}  // namespace quorvex

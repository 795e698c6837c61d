// The engine's own message boxes (runtime errors, "Setup cancelled"): task
// modal, so the setup's windows wait while one is up.
#pragma once

#include <windows.h>

#include "platform/text.h"

namespace quorvex {

// Shows text with caption and the given MB_ icon and button flags; owner
// may be null. Returns the button pressed (IDOK, ...), 0 when no box could
// be shown.
int ShowEngineMessageBox(HWND owner, TextView text, TextView caption, UINT flags);

}  // namespace quorvex

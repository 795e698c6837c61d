// The first thing a setup does: tell the shell that the engine is a host
// application (so it is not offered in "Open with" lists and its taskbar
// entries are not pinned as the setup itself), and on Windows Vista keep the
// program compatibility assistant from interfering with it.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace quorvex {

struct WindowsVersion {
  uint32_t major = 0;
  uint32_t minor = 0;
};

// The true version of the running Windows (not the one a manifest-less
// program is told).
WindowsVersion ReadWindowsVersion();

// Windows 7 and later: HKEY_CLASSES_ROOT\Applications\<file name> gets the
// empty string value "IsHostApp". Windows Vista: the compatibility assistant's
// "Persisted" key of the current user gets the DWORD value 32 named by the
// full path. Older systems: nothing. Failures are ignored.
void MarkAsHostApplication(const WindowsVersion& version, TextView executablePath);

}  // namespace quorvex

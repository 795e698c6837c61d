// The folder the archive library writes its 7-Zip engine ("7z.dll") to and
// loads it from, chosen once at start-up.
#pragma once

#include "platform/text.h"

namespace quorvex {

// The per-user local application-data folder, else the roaming one, else
// the "Application Data" folder beside the desktop, followed by "DORIV";
// with a trailing backslash.
Text ArchiveLibraryFolder();

// Whether an engine file left in the folder by an earlier run is removed, so
// the library writes its own. An engine started by another engine keeps it:
// its parent has that file loaded.
enum class LeftEngine { Remove, Keep };

// Creates the folder, removes or keeps a "7z.dll" in it, and hands it to the
// library. Returns the folder.
Text PrepareArchiveLibraryFolder(LeftEngine leftEngine = LeftEngine::Remove);

}  // namespace quorvex

// The per-run support folder: created at start-up as "<temporary
// folder>qvx<N>\", removed with everything in it when the run ends.
#pragma once

#include "platform/folder_removal.h"
#include "platform/text.h"

namespace quorvex {

// Creates "<temporary folder>qvx<N>\" for the first N under which neither a
// file nor a folder exists (another setup starting at the same moment may
// take a number between the check and the creation: the next one is tried
// then). Returns the folder with a trailing backslash; throws EEngineError
// when no folder can be created.
Text CreateSupportFolder(TextView temporaryFolder);

// Empties the folder and removes it (RemoveFolderTree: link-safe, up to
// three passes). Returns whether the folder is gone.
bool RemoveSupportFolder(TextView folder);

// One pass: deletes everything below the folder, removes the folder and
// creates it again empty.
void EmptySupportFolder(TextView folder);

}  // namespace quorvex

// Removing a folder tree the engine owns (the support folder, an engine
// cache folder) without ever leaving it: junctions and symbolic links inside
// are removed as links, never followed, and a folder that is itself a link
// is removed as one. Read-only and other attributes, paths longer than
// MAX_PATH and files the account does not own are handled; a file still open
// elsewhere is marked to go when its last handle closes.
#pragma once

#include "platform/text.h"

namespace quorvex {

// Empties the folder and removes it, in up to three passes: another pass
// runs only while something stays behind. Returns whether the folder is gone.
bool RemoveFolderTree(TextView folder);

// One pass: deletes everything below the folder, removes the folder and
// creates it again empty.
void EmptyFolderTree(TextView folder);

// A path in its "\\?\" form, which lifts the MAX_PATH limit.
Text LongPathForm(TextView path);

}  // namespace quorvex

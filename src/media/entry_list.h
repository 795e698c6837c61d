// Entry lists handed to the archive library: the item strings built from
// paths, and the duplicate removal done before an archive is written.
#pragma once

#include <vector>

#include "platform/text.h"

namespace quorvex {

// The item string for one path: its grandparent folder with a trailing
// backslash, the name of its parent folder, a backslash and its file name,
// then the first "*.*" replaced by "*". An absolute path comes back
// unchanged, "dir\name" becomes "\dir\name" and a bare name gains two
// leading backslashes (the library ignores leading backslashes in item
// names).
Text BuildEntryString(TextView path);

// Removes names that occur more than once, comparing without regard to case
// and keeping the last occurrence. When anything was removed, the list
// becomes the remaining names in lower case and in reverse order. Returns
// whether anything was removed.
bool RemoveDuplicateEntries(std::vector<Text>& entries);

// The folder part of a path as the engine understands it: everything before
// the last backslash or drive colon, keeping the backslash of a root ("C:\").
Text FolderOfPath(TextView path);
// The part after the last backslash or drive colon.
Text NameOfPath(TextView path);
Text WithTrailingBackslash(TextView folder);

}  // namespace quorvex

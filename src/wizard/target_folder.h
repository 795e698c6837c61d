// The target folder that folder pickers change: the part of the target that
// does not exist yet (its tail, "Maker\Product\") is carried over to the
// folder the user picks, so picking D:\Tools gives D:\Tools\Maker\Product\.
#pragma once

#include <functional>

#include "platform/text.h"

namespace quorvex {

using FolderExistsTest = std::function<bool(TextView folder)>;

// The nearest folder at or above folder (with a trailing backslash) that
// exists; stops at a folder that is its own parent (a root, or a text with
// no backslash left) and returns it then.
Text NearestExistingFolder(TextView folder, const FolderExistsTest& exists);

// The rest of target below its nearest existing folder; "" when the target
// exists or is empty.
Text TargetTail(TextView target, const FolderExistsTest& exists);

// The target after the user picked folder: the old target when the picked
// folder is the old target itself or one of the folders above it (compared
// without regard to case, so C:\App is not taken for a parent of C:\Apps\);
// otherwise the picked folder with a trailing backslash followed by the tail.
Text PickedTargetFolder(TextView picked, TextView target, TextView tail);

}  // namespace quorvex

// The rules of the archive commands that need no system: the codes
// "Compress 7Zip Archive" hands the archive library, the "|"-separated file
// and entry lists, and the progress line the archive workers report.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/command_context.h"
#include "platform/text.h"

namespace quorvex {

// Archive type of the compress command's parameter 5 ("0" to "6") as the
// library's code: 0 -> 0 (7z), 1 -> 5 (zip), 2 -> 4 (tar), 3 -> 6 (wim),
// 4 -> 130 (gzip), 5 -> 132 (bzip2), 6 -> 1 (xz). Any other text keeps
// previous.
int32_t ArchiveTypeCode(TextView scriptType, int32_t previous);

// Update mode of the compress command's flags, tested in their order so the
// last one set wins: create anew (parameter 7) -> 2, add (8) -> 0,
// freshen (9) -> 1. None set keeps previous.
int32_t UpdateModeCode(bool create, bool add, bool freshen, int32_t previous);

// Reads the codes of one compress command into the engine's persistent
// codes and returns them.
CompressCodes TakeCompressCodes(CompressCodes& persistent, TextView scriptType, bool create, bool add, bool freshen);

// The items of a "|"-separated list; empty items are dropped.
std::vector<Text> SplitBarList(TextView list);

// The percent shown for done of total bytes: done * 100 / total (integer
// division), plus one, at most 100. A total of 0 counts as nothing done yet.
int64_t ArchiveProgressPercent(uint64_t done, uint64_t total);

// "<file name>, <percent>% complete"; the file name is the item's name
// without its folder. Without the item name only "<percent>% complete".
Text ArchiveProgressText(TextView itemPath, int64_t percent, bool withItemName);

}  // namespace quorvex

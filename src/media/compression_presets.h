// Compression presets: the switch texts the engine hands to the archive
// library for preset levels "0" to "6", recognising a switch text as one of
// them, and the lighter presets tried when compression runs out of memory.
#pragma once

#include <array>

#include "platform/text.h"

namespace quorvex {

// The finished switch text of a preset: "-ssw ", the header-encryption
// switch, the thread switch and the method switches of the level. Levels
// other than "0" to "6" compress as "4".
Text CompressionPreset(TextView level, bool headerEncryption, unsigned processorCount);

// The method switches of a level alone.
Text PresetMethodSwitches(TextView level);

// The thread switch for the given method switches and processor count: "off"
// on one processor, 2 threads for the big dictionaries (whose memory grows
// with each thread), at most 3 for the 32 MB dictionary, else one per
// processor.
Text ThreadSwitch(TextView methodSwitches, unsigned processorCount);

// Which preset a switch text is. level 0 means custom switches (never
// retried with lighter presets). The presets of levels 5 and 6 equal that of
// 4, so they identify as 4.
struct PresetIdentity {
  int level = 0;
  bool headerEncryption = false;
};
PresetIdentity IdentifyPreset(TextView switches, unsigned processorCount);

// Which ladder of lighter presets follows an out-of-memory failure: on a
// 32-bit Windows the levels just below, under WOW64 (and in the 64-bit
// engine) the heavier presets first, whose address space is larger there.
enum class LadderKind { Windows32, Wow64 };

// The three preset levels tried in turn after level `level` ran out of
// memory.
std::array<Text, 3> FallbackLevels(int level, LadderKind ladder);

}  // namespace quorvex

// What the archive wrappers ask of the running machine.
#pragma once

#include "media/compression_presets.h"

namespace quorvex {

// The 64-bit engine always runs on 64-bit Windows and gets the WOW64 ladder,
// like the 32-bit engine there; the 32-bit engine asks Windows.
LadderKind MachineLadderKind();

unsigned MachineProcessorCount();

// Asks Windows to trim the process working set, so that a large allocation
// that follows finds more free memory.
void TrimWorkingSet();

}  // namespace quorvex

// The space figures the component pages show: the size of the component the
// user points at, the space the selection requires, the free space on the
// drive of TARGETDIR and what would remain of it.
#pragma once

#include <cstdint>
#include <optional>

#include "components/component_model.h"
#include "components/component_system.h"
#include "platform/text.h"

namespace quorvex {

// The root folder of the volume path lies on: "C:\" for "C:\Program
// Files\App\", "\\server\share\" for a UNC path (also behind "\\?\"); the
// path itself when it names no volume.
Text VolumeRootOf(TextView path);

// The free bytes available to the user on the drive of TARGETDIR (expanded);
// -1 when TARGETDIR is empty, nothing when the system cannot tell.
std::optional<int64_t> FreeSpace(ComponentSystem& system);

struct SpaceFigures {
  int64_t componentSize = 0;
  int64_t requiredSpace = 0;
  std::optional<int64_t> freeSpace;
  std::optional<int64_t> remainingSpace;  // free minus required
};

SpaceFigures ComputeSpaceFigures(const ComponentModel& model, ComponentSystem& system, TextView component);

}  // namespace quorvex

// The component model's files and free-space query over the Windows API.
#pragma once

#include "components/component_system.h"

namespace quorvex {

// One instance for the process; it holds no state.
ComponentSystem& WindowsComponentSystem();

}  // namespace quorvex

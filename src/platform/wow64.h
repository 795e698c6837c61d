// Whether the engine sees the machine as a 32-bit program on 64-bit Windows.
// The x86_64 build keeps the 32-bit engine's behaviour for scripts, so it
// answers the questions below as that engine would on 64-bit Windows.
#pragma once

#include <cstdint>

#include "platform/bitness_view.h"

namespace quorvex {

// True when the process is a 32-bit program on 64-bit Windows (i686 build).
// Always false for the x86_64 build, which runs natively.
bool RunningUnderWow64();

// Whether a 32-bit engine would work in the redirected 32-bit views (registry
// Wow6432Node, SysWOW64) for this bitness mode: on 64-bit Windows in "Win32"
// mode. The x86_64 build counts as on 64-bit Windows.
bool Uses32BitViews(BitnessMode mode);

// The registry access flag SelectRegistryView sets for mode, and the one
// ResetRegistryView goes back to.
uint32_t SelectedRegistryAccessFlag(BitnessMode mode);
uint32_t DefaultRegistryAccessFlag();

}  // namespace quorvex

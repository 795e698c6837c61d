// The finished setup's bytes: the engine's program image with the compiled
// script behind it.
#pragma once

#include <string>
#include <string_view>

#include "engine/script/script_writer.h"

namespace quorvex::builder {

// engineFile: the engine executable as built. Only its program image is
// taken, so an engine that already carries a script gets a fresh one.
// Throws EEngineError when engineFile is not an executable, or when the
// script holds a text the compiled form cannot carry.
std::string ComposeSetupImage(std::string_view engineFile, const CompiledScript& script);

}  // namespace quorvex::builder

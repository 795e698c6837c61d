// Reads the compiled script (UTF-8, optional byte-order mark, fourteen
// sections each ended by a "$" line) into a ScriptImage. Every fault of the
// text raises EScriptReadError with a sentence that says what is wrong; the
// start-up turns it into exit code 11.
#pragma once

#include <string_view>

#include "engine/script/script_image.h"

namespace quorvex {

ScriptImage ReadScriptImage(std::string_view utf8Script);

}  // namespace quorvex

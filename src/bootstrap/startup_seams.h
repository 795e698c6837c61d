// Start-up work that belongs to other subsystems: the language module (the
// language file carried by the archive library and the engine message
// table).
// The start-up sequence calls these at its fixed points; each subsystem puts
// its own work behind them.
#pragma once

#include <cstddef>

#include "engine/script/script_image.h"
#include "platform/text.h"

namespace quorvex {

// The language module loads a language message file written at start-up.
void LoadStartupLanguageFile(TextView path);

// The engine message table: the active translation of an English message.
Text TranslateEngineMessage(TextView english);


}  // namespace quorvex

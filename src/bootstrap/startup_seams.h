// Start-up work that belongs to other subsystems: the language module (the
// language file carried by the archive library and the engine message
// table) and the engine cache's housekeeping after a run.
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

// After the run: stale cached sources are removed when "#CACHESOURCES#"
// expands to "FALSE" in a setup of kind 2 (errors there are ignored), then,
// unless the run removed the engine cache, the product's cache folder is
// hidden and its component selection file saved.
void PostRunCacheHousekeeping(const ScriptImage& image);

}  // namespace quorvex

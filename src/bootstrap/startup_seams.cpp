// What runs here until the owning subsystems take their seams over: English
// messages, no language files, dialogs loaded by the wizard when it shows
// them, and no engine cache to look after.
#include "bootstrap/startup_seams.h"

namespace quorvex {

void LoadStartupLanguageFile(TextView) {}

Text TranslateEngineMessage(TextView english) { return Text(english); }

void InitialiseDialogLoader(TextView) {}

void LoadStartupDialog(TextView, size_t) {}

void PostRunCacheHousekeeping(const ScriptImage&) {}

}  // namespace quorvex

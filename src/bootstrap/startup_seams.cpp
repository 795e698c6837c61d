// What runs here until the owning subsystems take their seams over: English
// messages, no language files, dialogs loaded by the wizard when it shows
// them.
#include "bootstrap/startup_seams.h"

namespace quorvex {

void LoadStartupLanguageFile(TextView) {}

Text TranslateEngineMessage(TextView english) { return Text(english); }

void InitialiseDialogLoader(TextView) {}

void LoadStartupDialog(TextView, size_t) {}

}  // namespace quorvex

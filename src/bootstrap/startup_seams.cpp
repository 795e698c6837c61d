// What runs here until the owning subsystems take their seams over: English
// messages, no language files.
#include "bootstrap/startup_seams.h"

namespace quorvex {

void LoadStartupLanguageFile(TextView) {}

Text TranslateEngineMessage(TextView english) { return Text(english); }

}  // namespace quorvex

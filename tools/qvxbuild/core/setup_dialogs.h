// The dialogs a setup's resource archive will carry, checked against what
// the engine needs at start-up: it loads "<name>.dfm" from the support folder
// for every active "Display Dialog" line, and a definition it cannot read
// leaves that page without a window.
#pragma once

#include <vector>

#include "qvxbuild/core/setup_compiler.h"
#include "qvxbuild/core/source_error.h"
#include "qvxbuild/core/source_files.h"

namespace quorvex::builder {

inline constexpr TextView kDialogExtension = u".dfm";
inline constexpr TextView kDialogRulesSuffix = u".dfm.qvxf";

// Faults: a ".dfm" file of the resource folder (resourceFolder, "/"
// separated) that is not a definition the engine can read (a dialog in text
// form is compiled only when [dialogs] names it), unless a dialog of
// [dialogs] replaces it; and an active "Display Dialog" line whose dialog
// the archive will not carry.
std::vector<SourceError> CheckSetupDialogs(const CompiledSetup& setup, TextView resourceFolder,
                                           const SourceFiles& files);

}  // namespace quorvex::builder

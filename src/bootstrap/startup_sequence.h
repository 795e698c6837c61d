// The normal start of a setup: prepare the folders, show the start-up forms,
// load the appended script, unpack the resources, load the dialogs, run the
// script, then clean up and end the process with its exit code.
#pragma once

#include <vector>

#include "platform/text.h"

namespace quorvex {

// Runs a setup with the given arguments (after the program name) and
// returns the process exit code. Ends the process itself where the run asks
// for it (a failed compile check, a refused second instance).
int RunSetup(const std::vector<Text>& arguments);

}  // namespace quorvex

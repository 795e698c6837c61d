// The process command line as the engine reads it: its arguments, and the
// mode the process runs in, decided from them before anything else happens.
#pragma once

#include <vector>

#include "platform/text.h"

namespace quorvex {

struct StartMode {
  enum class Kind {
    Setup,                   // the normal start-up sequence
    OutOfProcessExtraction,  // started by another engine to extract one archive
  };
  Kind kind = Kind::Setup;
  Text requestPath;  // OutOfProcessExtraction: the request file
};

// arguments excludes the program name.
StartMode DecideStartMode(const std::vector<Text>& arguments);

// The arguments after the program name, split with the usual Windows
// quoting rules.
std::vector<Text> ProcessArguments();

}  // namespace quorvex

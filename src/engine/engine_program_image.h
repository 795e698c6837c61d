// The running engine's own program: its file and the size of the program
// image without the compiled setup appended to it. "Run Light Mode Setup"
// puts that image in front of a light setup (a compiled setup without the
// engine) to make it runnable. Provided by the start-up sequence.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace quorvex {

struct EngineProgramImage {
  Text executablePath;
  uint64_t stubSize = 0;
};

}  // namespace quorvex

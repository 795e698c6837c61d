// How a start-up ends when it cannot go on: the exit code of each failure,
// the engine message shown for it (when the run is not silent) and what is
// cleaned up: the early failures (no script, resource archive missing or
// unreadable) end the process at once, leaving the support folder and an
// unclosed log; an unhandled error still removes the support folder and
// closes the log. The messages are the English defaults of the engine message
// table; the language module translates them.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace quorvex {

// Process exit codes of the start-up and the end of a run.
inline constexpr int32_t kExitNormal = 0;
inline constexpr int32_t kExitUnhandledError = 11;
inline constexpr int32_t kExitNoScript = 13;
inline constexpr int32_t kExitResourceMissing = 14;
inline constexpr int32_t kExitResourceExtractionFailed = 15;
inline constexpr int32_t kExitCompileCheckFailed = 314;

enum class StartupFailureKind {
  NoScript,                  // the executable carries no compiled script
  ResourceMissing,           // the resource archive is not beside the executable
  ResourceExtractionFailed,  // the resource archive could not be extracted
  UnhandledError,            // an error escaped the start-up or the run
};

struct StartupFailureRule {
  int32_t exitCode;
  TextView message;  // English default; UnhandledError appends the error text
};

StartupFailureRule RuleFor(StartupFailureKind kind);

// The text of the failure's message box; detail is the error text of an
// UnhandledError (ignored otherwise). translate maps an English engine
// message to the active language.
Text StartupFailureMessage(StartupFailureKind kind, TextView detail, Text (*translate)(TextView english));

}  // namespace quorvex

// What a command handler gets from the runner for the one script line it
// runs, and the engine-wide settings that commands read and change.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine_services.h"
#include "engine/script/script_image.h"
#include "engine/value_helpers.h"
#include "platform/bitness_view.h"
#include "platform/text.h"

namespace quorvex {

class OpenTextFile;
struct RunnerState;

// The random-number state of "Mathematics": all 0 at start.
struct RandomState {
  int32_t multiplier = 0;
  int32_t increment = 0;
  int32_t seed = 0;
};

// The codes "Compress 7Zip Archive" hands the archive library. A command
// that gives no valid archive type, or no update mode, keeps the code of the
// compress command before it; both are 0 at start.
struct CompressCodes {
  int32_t archiveType = 0;
  int32_t updateMode = 0;
};

// Engine-wide settings that commands read and change. One instance lives for
// the run and is owned by the start-up sequence; commands reach it only
// through their CommandContext.
struct EngineState {
  // "Set 64 Bit Mode" and the registry and file-system views in force.
  BitnessView bitnessView;
  // Set while a command waits for a worker or refreshes the progress display.
  bool busy = false;
  // How long a cancelled worker may go without reporting progress before its
  // watchdog gives it up.
  std::chrono::milliseconds watchdogInterval{5000};
  // What other subsystems lend the engine (engine_services.h): the one way
  // handlers and the runner reach them.
  EngineServices services;
  // The running script's program counter and block state, for handlers that
  // move the program counter or end the run (src/engine/runner_state.h).
  RunnerState* runner = nullptr;
  Text temporaryFolder;  // the engine's temporary folder, with a trailing backslash
  int32_t downloadTimeoutSeconds = 10;
  RandomState random;
  CompressCodes compressCodes;
  std::vector<Text> persistedVariables;  // names saved with the component selection
  TTranslationLists translations;
  bool silent = false;
  // The text file "Read from Text File" reads on from (src/commands/text_file_commands.h).
  std::shared_ptr<OpenTextFile> openTextFile;
};

// The line being run. lineIndex is 0-based; the runner's program counter is
// lineIndex + 1 while the line runs.
struct CommandContext {
  const ScriptImage& image;
  size_t lineIndex;
  TextView command;
  TextView lineKey;
  EngineState& engine;

  // Pn: the n-th parameter text of this line, "" when absent (P0 is the key).
  Text Parameter(int n) const { return GetParameter(image, lineKey, n); }

  // Writes a line about this command to the execution log: for failures
  // that the command's contract keeps out of its results, so they still
  // leave a trace.
  void Trace(TextView message) const;
};

using CommandHandler = void (*)(CommandContext&);

// The execution-log line of a command's trace.
Text CommandTraceLine(TextView command, TextView message);

}  // namespace quorvex

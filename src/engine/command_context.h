// What a command handler gets from the runner for the one script line it
// runs, and the engine-wide settings that commands read and change.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bootstrap/script_image.h"
#include "engine/text.h"
#include "engine/value_helpers.h"

namespace quorvex {

class CommandSystem;
class NativeLogControl;
class OpenTextFile;
class ProgressControl;
class RegistryAccess;
class WaitingDisplay;
struct RunnerState;

// The bitness the script asked for with "Set 64 Bit Mode".
enum class BitnessMode { Win32, X64, IA64 };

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
  BitnessMode bitness = BitnessMode::Win32;
  // The access flag every registry key a command opens adds to its mask:
  // KEY_WOW64_32KEY (0x200) until a command selects the view of its bitness
  // mode (src/platform/registry_view.h).
  uint32_t registryAccessFlag = 0x0200;
  // Whether the script thread has file-system redirection turned off
  // (src/platform/fs_redirection.h).
  bool fsRedirectionOff = false;
  // Set while a command waits for a worker or refreshes the progress display.
  bool busy = false;
  // How long a cancelled worker may go without reporting progress before its
  // watchdog ends it.
  std::chrono::milliseconds watchdogInterval{5000};
  // Services of other subsystems that the command library calls; the engine
  // installs them at start, tests install doubles (src/commands/command_services.h).
  CommandSystem* system = nullptr;
  NativeLogControl* nativeLog = nullptr;
  // The running script's program counter and block state, for handlers that
  // move the program counter or end the run (src/engine/runner_state.h).
  RunnerState* runner = nullptr;
  ProgressControl* progress = nullptr;
  RegistryAccess* registry = nullptr;  // the registry the registry commands read and delete in
  WaitingDisplay* display = nullptr;   // what a command waiting for a worker shows
  Text temporaryFolder;               // the engine's temporary folder, with a trailing backslash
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
};

using CommandHandler = void (*)(CommandContext&);

}  // namespace quorvex

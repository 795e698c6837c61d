// Loading and saving a component selection: the model's lists, the target
// folder, scope and start-menu variables, the persisted variables and the
// engine settings that the selection file keeps (selection_file.h).
#pragma once

#include <vector>

#include "components/component_model.h"
#include "components/component_system.h"
#include "engine/command_context.h"
#include "platform/text.h"

namespace quorvex {

enum class SelectionLoadMode {
  Replace,  // the file's lists replace the model's
  Merge,    // the file's states apply to the model's components of the same names
  OldData,  // as Replace, keeping the model's sizes (an earlier installation's file)
};

enum class SelectionLoadOutcome { Loaded, NoFile, Refused };

struct SelectionLoad {
  SelectionLoadOutcome outcome = SelectionLoadOutcome::NoFile;
  Text file;                       // the file read
  Text error;                      // why it was refused
  std::vector<Text> refusedNames;  // entries that were not set
};

// Reads a selection file into the model and the variables. When the file is
// missing (and not merging), a cached setup in its folder is read instead.
// The whole file is read before anything changes: a file that cannot be read
// or is refused changes nothing. Entries naming reserved or engine-state
// variables are refused one by one, and so is a bitness mode other than
// "Win32", "x64" or "ia64".
SelectionLoad LoadSelections(ComponentModel& model, EngineState& engine, ComponentSystem& system, TextView file,
                             SelectionLoadMode mode);

enum class SelectionSaveMode {
  Full,                   // the whole file, with the engine cache folder
  FullWithoutCacheLine,   // the whole file, an empty line for the cache folder
  Update,                 // an existing file's variables; a missing file is not created
};

enum class SelectionSaveOutcome { Written, NoFile, Failed };

struct SelectionSave {
  SelectionSaveOutcome outcome = SelectionSaveOutcome::NoFile;
  Text error;
};

SelectionSave SaveSelections(const ComponentModel& model, const EngineState& engine, ComponentSystem& system,
                             TextView file, SelectionSaveMode mode);

// The selection file of a cached setup in folder: the first "*.dat" file,
// in listing order, whose base name also exists with ".exe", ".res" and
// ".par", provided the folder holds "qvx.lib"; "" when there is none.
Text FindCachedSetup(ComponentSystem& system, TextView folder);

// Names a selection file may not set: reserved engine variables (ZARP_*),
// the native engine's settings (NATIVE_*), the product's identity, the
// cache override and the silent flag.
bool IsRefusedSelectionName(TextView name);

}  // namespace quorvex

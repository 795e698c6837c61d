// The selection-file reader on arbitrary bytes. Whatever it accepts, it
// writes back to the same selection; the update keeps the lists it does not
// own; and loading never changes a reserved or engine-state variable, nor
// anything at all when the file is refused.
#include <array>

#include "components/component_selections.h"
#include "components/selection_file.h"
#include "engine/variables.h"
#include "fuzz_input.h"
#include "tests/components/memory_component_system.h"

namespace {

using namespace quorvex;

// Each load sets these to "kept" first and traps if any reads differently afterwards, whatever the
// file holds.
constexpr std::array<TextView, 5> kGuarded{u"ZARP_IsCancelled", u"PRODUCTCODE", u"SILENT", u"NATIVE_LOGGING",
                                           u"REVISIONCODE"};

// A refused parse must carry an error text. An accepted one must compose to bytes that parse to an
// equal file. When ReplaceSelectionPairs gives bytes, they must keep the names, sizes and folder
// lines and hold exactly the one NAME pair.
void CheckFormat(std::string_view bytes) {
  const SelectionFileParse parse = ParseSelectionFile(bytes);
  if (!parse.file) {
    if (parse.error.empty()) __builtin_trap();
    return;
  }
  const SelectionFileParse again = ParseSelectionFile(ComposeSelectionFile(*parse.file));
  if (!again.file || !(*again.file == *parse.file)) __builtin_trap();

  const std::vector<std::pair<Text, Text>> pairs{{u"NAME", u"value"}};
  const SelectionFileUpdate update = ReplaceSelectionPairs(bytes, pairs);
  if (!update.bytes) return;
  const SelectionFileParse updated = ParseSelectionFile(*update.bytes);
  if (!updated.file || updated.file->names != parse.file->names || updated.file->sizes != parse.file->sizes ||
      updated.file->folderLines != parse.file->folderLines || updated.file->pairs != pairs) {
    __builtin_trap();
  }
}

// A load whose outcome is not Loaded must leave the model's names and sizes as the copy taken
// before it, and persist no engine variables.
void CheckLoad(std::string_view bytes, SelectionLoadMode mode) {
  ClearAll();
  for (const TextView name : kGuarded) SetVariable(name, u"kept", u"Fuzz");
  testing::MemoryComponentSystem system;
  system.WriteFile(u"C:\\Sel\\setup.dat", bytes);
  ComponentModel model;
  model.DefineComponent(kPredefinedComponent, u"", true);
  const ComponentModel before = model;
  EngineState engine;
  const SelectionLoad load = LoadSelections(model, engine, system, u"C:\\Sel\\setup.dat", mode);
  for (const TextView name : kGuarded) {
    if (GetVariable(name) != u"kept") __builtin_trap();
  }
  if (load.outcome != SelectionLoadOutcome::Loaded &&
      (model.names != before.names || model.sizes != before.sizes || !engine.persistedVariables.empty())) {
    __builtin_trap();
  }
  // Outside Merge mode, every name must have a state entry.
  if (model.states.size() < model.names.size() && mode != SelectionLoadMode::Merge) __builtin_trap();
  // Its result is unused; the call only runs it on whatever the load built.
  model.RequiredSpace();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Empty input has no mode byte and is skipped.
  if (size == 0) return 0;
  const std::string_view bytes = fuzz::Bytes(data + 1, size - 1);
  CheckFormat(bytes);
  // The first byte picks one of three load modes, for example 5 % 3 = 2; the remaining bytes are
  // the file.
  CheckLoad(bytes, static_cast<SelectionLoadMode>(data[0] % 3));
  return 0;
}

#include "components/component_commands.h"

#include "commands/command_conventions.h"
#include "commands/command_services.h"
#include "components/component_model.h"
#include "components/component_selections.h"
#include "components/component_system.h"
#include "engine/value_helpers.h"

namespace quorvex {
namespace {

ComponentSystem& ComponentSystemOf(const CommandContext& context) {
  return context.engine.services.Require<ComponentSystem>(u"file service for the command " + Text(context.command));
}

}  // namespace

// A translated component keeps the size the script gave its untranslated
// name.
void RunDefineComponent(CommandContext& context) {
  ComponentModel& model = Components();
  const Text name = LocalizedParameter(context, 1);
  const Text description = LocalizedParameter(context, 3, 2);
  if (LocalizationActive()) {
    const int64_t untranslatedSize = model.ComponentSize(ExpandedParameter(context, 1));
    if (untranslatedSize != 0) {
      model.sizes.push_back(name);
      model.sizes.push_back(IntToText(untranslatedSize));
    }
  }
  model.DefineComponent(name, description, FlagParameter(context, 2));
}

void RunDeleteComponent(CommandContext& context) { Components().DeleteComponent(LocalizedParameter(context, 1)); }

void RunSetComponentState(CommandContext& context) {
  Components().SetComponentState(LocalizedParameter(context, 1), FlagParameter(context, 2));
}

void RunGetComponentState(CommandContext& context) {
  const bool selected = Components().IsComponentSelected(LocalizedParameter(context, 1));
  StoreDeclaredOutput(RawParameter(context, 2), BoolText(selected), OriginOf(context));
}

// A size that is not a 64-bit number changes nothing.
void RunSetComponentSpace(CommandContext& context) {
  const Text name = LocalizedParameter(context, 1);
  int64_t size = 0;
  if (ParseInt64(ExpandedParameter(context, 2), size)) Components().SetComponentSpace(name, size);
}

// Without a name: the space the whole selection still requires.
void RunGetComponentSpace(CommandContext& context) {
  const ComponentModel& model = Components();
  const Text name = LocalizedParameter(context, 1);
  const int64_t space = name.empty() ? model.RequiredSpace() : model.ComponentSize(name);
  StoreDeclaredOutput(RawParameter(context, 2), IntToText(space), OriginOf(context));
}

void RunSetComponentChoice(CommandContext& context) {
  Components().SetComponentChoice(LocalizedParameter(context, 1), FlagParameter(context, 2));
}

void RunSetComponentVisibility(CommandContext& context) {
  Components().SetComponentVisibility(LocalizedParameter(context, 1), FlagParameter(context, 2));
}

void RunSaveFeatureSelections(CommandContext& context) {
  const Text file = ExpandedParameter(context, 1);
  ComponentSystem& files = ComponentSystemOf(context);
  const auto view = SystemOf(context).EnterFileSystemView(context.engine);
  const SelectionSave save =
      SaveSelections(Components(), context.engine, files, view->Path(file), SelectionSaveMode::FullWithoutCacheLine);
  if (save.outcome == SelectionSaveOutcome::Failed) context.Trace(u"cannot write '" + file + u"': " + save.error);
}

// Loads in the same file-system view that "Save Feature Selections" writes
// in, so a script reads back the file it saved. A file that is refused
// changes nothing and leaves its reason in the execution log.
void RunLoadFeatureSelections(CommandContext& context) {
  const Text file = ExpandedParameter(context, 1);
  ComponentSystem& files = ComponentSystemOf(context);
  const auto view = SystemOf(context).EnterFileSystemView(context.engine);
  const SelectionLoad load =
      LoadSelections(Components(), context.engine, files, view->Path(file), SelectionLoadMode::Merge);
  if (load.outcome == SelectionLoadOutcome::Refused) {
    context.Trace(u"cannot load '" + file + u"': " + load.error);
  }
  for (const Text& name : load.refusedNames) context.Trace(u"'" + file + u"' may not set " + name);
}

}  // namespace quorvex

#include "commands/registry_commands.h"

#include <optional>
#include <vector>

#include "commands/command_conventions.h"
#include "commands/registry_access.h"
#include "commands/registry_target.h"
#include "commands/registry_value_text.h"
#include "engine/engine_error.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

RegistryAccess& RegistryOf(const CommandContext& context) {
  return context.engine.services.Require<RegistryAccess>(u"registry for the command " + Text(context.command));
}

struct ValueText {
  Text text;
  bool read = false;  // false when text is the marker of a failed step
};

ValueText Failed(TextView marker) { return ValueText{Text(marker), false}; }

// The value text, or the marker of the step that failed.
ValueText ReadValueText(CommandContext& context, const RegistryTarget& target) {
  const std::optional<RegistryKeyPath> path =
      RegistryKeyPathOf(RawParameter(context, 2), target.computer, PathParameter(context, 3));
  if (!path) return Failed(kNoKeyMarker);
  const RegistryRead read = RegistryOf(context).ReadValue(context.engine, *path, PathParameter(context, 4));
  switch (read.status) {
    case RegistryReadStatus::NoComputer:
      return Failed(kNoComputerMarker);
    case RegistryReadStatus::NoKey:
      return Failed(kNoKeyMarker);
    case RegistryReadStatus::NoValue:
      return Failed(kNoValueMarker);
    case RegistryReadStatus::Read:
      break;
  }
  if (!RegistryValueReadable(read.type, read.data)) return Failed(kUnknownTypeMarker);
  return ValueText{RegistryValueText(read.type, read.data), true};
}

// "Read Registry" shows every failure as "" and "Check Registry" as its
// marker. Only a failed read is blanked: a stored string that happens to
// spell a marker is still the value.
void ReadRegistryValue(CommandContext& context, bool reportMarkers) {
  const RegistryTarget target = SplitRegistryTarget(RawParameter(context, 1));
  DeclareOutput(target.first);
  ValueText result = ReadValueText(context, target);
  if (!reportMarkers && !result.read) result.text.clear();
  StoreDeclaredOutput(target.first, result.text, OriginOf(context));
}

bool OverridePermissionsEnabled() { return GetVariable(u"NATIVE_OVERRIDE_PERMISSIONS") == u"TRUE"; }

}  // namespace

void RunReadRegistry(CommandContext& context) { ReadRegistryValue(context, false); }

void RunCheckRegistry(CommandContext& context) { ReadRegistryValue(context, true); }

void RunFindAllRegistry(CommandContext& context) {
  const RegistryTarget target = SplitRegistryTarget(RawParameter(context, 1));
  DeclareOutput(target.first);
  const bool subKeys = FlagParameter(context, 4);
  const std::optional<RegistryKeyPath> path =
      RegistryKeyPathOf(RawParameter(context, 2), target.computer, PathParameter(context, 3));
  std::optional<std::vector<Text>> names;
  if (path) names = RegistryOf(context).ListNames(context.engine, *path, subKeys);
  Text result;
  if (names) {
    if (!subKeys) {
      for (Text& name : *names) {
        if (name.empty()) name = kDefaultValueName;
      }
    }
    result = JoinLines(*names);
  }
  StoreDeclaredOutput(target.first, result, OriginOf(context));
}

// Deleting a whole key needs a key below the root: an empty key name would
// empty the entire root, which no script line can mean.
void RunDeleteRegistry(CommandContext& context) {
  const RegistryTarget target = SplitRegistryTarget(RawParameter(context, 1));
  const std::optional<RegistryKeyPath> path =
      RegistryKeyPathOf(target.first, target.computer, PathParameter(context, 2));
  if (!path) return;
  RegistryAccess& registry = RegistryOf(context);
  if (FlagParameter(context, 4)) {
    if (!path->key.empty()) registry.DeleteKey(context.engine, *path, OverridePermissionsEnabled());
  } else {
    registry.DeleteValue(context.engine, *path, PathParameter(context, 3), OverridePermissionsEnabled());
  }
}

}  // namespace quorvex

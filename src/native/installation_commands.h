// The installation commands of the script ("Write Registry", "Install
// Files", ... every row of kind RecordedAction in the dispatch table). With
// the native engine (NATIVE_ENGINE "TRUE") each one becomes an action
// record: appended to the action plan in delayed mode
// (DELAYUNTIL_APPLYCHANGES "TRUE"), or run at once on the native thread. In
// Windows Installer mode it passes its values to the installer as
// properties instead (installer_recording.h).
#pragma once

#include "engine/command_context.h"
#include "native/action_plan.h"

namespace quorvex {

// The handler of every installation command.
void RunInstallationCommand(CommandContext& context);

// RecordAction: records the line natively; false when the script must end
// (sources not found, or an immediate action cancelled), after the rollback
// when one is enabled.
bool RecordAction(CommandContext& context);

// NativeSpooler for a record: appends it to the plan (delayed) or runs it.
bool NativeSpooler(CommandContext& context, bool delayed);

// The record of the line as it stands now.
ActionRecord RecordOf(const CommandContext& context);

// "Create Shortcut" registers its shortcut with the pin lists.
void RegisterShortcutPins(const CommandContext& context);

bool NativeEngineSelected();
bool DelayedMode();

}  // namespace quorvex

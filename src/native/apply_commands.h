// The script commands that apply what the installation commands recorded:
// "Apply Changes" (install the plan, uninstall through the undo log),
// "Apply Patch" and "Accelerate Windows Installer". With the native engine
// they drive the native thread through the NativeApply service; the
// Windows Installer mode is another engine's.
#pragma once

#include "engine/command_context.h"

namespace quorvex {

void RunApplyChanges(CommandContext& context);
void RunApplyPatch(CommandContext& context);
void RunAccelerateWindowsInstaller(CommandContext& context);

// RollbackIfEnabled: with the native engine selected and rollback enabled,
// the changes of the run so far are rolled back. For every command that
// ends the script after the user cancelled it under ABORTONERROR.
void RollbackIfEnabled(EngineState& engine);

// The text "Apply Changes" stores for a run result: "ERROR", "CANCEL",
// "COMPLETE", "REBOOT".
TextView ApplyResultText(int runResult);

}  // namespace quorvex

// The component commands: they define components and change or read their
// state, size, changeability and visibility in the process-wide model, and
// save or load a selection file.
#pragma once

#include "engine/command_context.h"

namespace quorvex {

void RunDefineComponent(CommandContext& context);
void RunDeleteComponent(CommandContext& context);
void RunSetComponentState(CommandContext& context);
void RunGetComponentState(CommandContext& context);
void RunSetComponentSpace(CommandContext& context);
void RunGetComponentSpace(CommandContext& context);
void RunSetComponentChoice(CommandContext& context);
void RunSetComponentVisibility(CommandContext& context);
void RunSaveFeatureSelections(CommandContext& context);
void RunLoadFeatureSelections(CommandContext& context);

}  // namespace quorvex

// "Run Program As": a program started as another user (logon with the
// user's password), as the desktop user ("$ZARP_UAC$", from an elevated
// engine), or as the engine's user, with a show mode, a working
// folder and an environment of its own, waited for when asked. Its exit code
// is not published; a program that could not be started leaves the
// system's message in LASTERROR and the execution log.
#pragma once

#include <string>
#include <vector>

#include "engine/command_context.h"
#include "platform/text.h"

namespace quorvex {

void RunRunProgramAs(CommandContext& context);

// The environment text (name=value lines separated by CR LF) as a Unicode
// environment block: each entry ended by a zero, the block by another.
// Empty for an empty text (the engine's environment is inherited).
std::wstring EnvironmentBlock(TextView text);

}  // namespace quorvex

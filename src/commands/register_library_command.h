// "Register Library": a type library registered or unregistered with the
// system, a program started with /regserver or /unregserver, any other
// library's own DllRegisterServer or DllUnregisterServer called.
#pragma once

#include "engine/command_context.h"

namespace quorvex {

void RunRegisterLibrary(CommandContext& context);

}  // namespace quorvex

// The engine's dispatch table, with a row for every command name.
#pragma once

#include "engine/command_table.h"

namespace quorvex {

CommandTable StandardCommandTable();

}  // namespace quorvex

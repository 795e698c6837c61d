/*
 * Looks commands up by exact name and builds the message for commands this build lacks.
 */
#include "engine/command_table.h"

namespace quorvex {

const CommandRow* FindCommand(CommandTable table, TextView command) {
  // The scan is linear, and the first matching row wins.
  for (const CommandRow& row : table) {
    if (row.name == command) return &row;
  }
  return nullptr;
}

Text CommandNotAvailableMessage(TextView command) {
  return u"The command \"" + Text(command) + u"\" is not available in this build of the engine";
}

}  // namespace quorvex

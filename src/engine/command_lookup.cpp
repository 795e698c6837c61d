#include "engine/command_table.h"

namespace quorvex {

const CommandRow* FindCommand(CommandTable table, TextView command) {
  for (const CommandRow& row : table) {
    if (row.name == command) return &row;
  }
  return nullptr;
}

}  // namespace quorvex

// Installation commands in Windows Installer mode: the line switches on its
// part of the setup database (the installer property "A" + header set to
// "TRUE", the line's action state "TRUE") and passes its prepared values as
// the properties "P" + header + "_1", "_2", ...; shortcut and file-type
// texts go to the translation lists. Nothing is recorded for the native
// engine.
#pragma once

#include <vector>

#include "engine/command_context.h"
#include "platform/text.h"

namespace quorvex {

void RecordForInstaller(CommandContext& context);

// The values a command passes as "P" + header + "_" + n, with their n.
struct NumberedProperty {
  int number = 0;
  Text value;
  bool operator==(const NumberedProperty&) const = default;
};
std::vector<NumberedProperty> InstallerPropertyValues(const CommandContext& context);

}  // namespace quorvex

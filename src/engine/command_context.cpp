/*
 * Sends a command's trace line to the execution log.
 */
#include "engine/command_context.h"

#include "engine/execution_log.h"

namespace quorvex {

void CommandContext::Trace(TextView message) const {
  ExecutionLog().WriteLogLine(CommandTraceLine(command, message));
}

Text CommandTraceLine(TextView command, TextView message) {
  // Example: "Set Variable" and "x" give "      <Trace>Set Variable: x</Trace>".
  return u"      <Trace>" + Text(command) + u": " + Text(message) + u"</Trace>";
}

}  // namespace quorvex

/*
 * Builds the resume value's name and command line from text alone, without any system calls.
 */
#include "commands/restart_rules.h"

namespace quorvex {

std::optional<Text> ResumeValueName(TextView productCode) {
  // E.g. "{1234ABCD-..." gives "1234ABCD"; eight characters or fewer give nothing.
  if (productCode.size() < 9) return std::nullopt;
  return Text(productCode.substr(1, 8));
}

Text QuotedCommandLine(TextView program, TextView tail) {
  Text command = u"\"" + Text(program) + u"\"";
  if (!tail.empty()) command += u" " + Text(tail);
  return command;
}

}  // namespace quorvex

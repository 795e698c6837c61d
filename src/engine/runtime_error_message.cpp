/*
 * Builds the runtime-error text from a heading, the source file's base name, the one-based line
 * and the error.
 */
#include "engine/runtime_error_message.h"

namespace quorvex {

Text FileBaseName(TextView path) {
  const size_t separator = path.find_last_of(u"\\/:");
  TextView name = separator == TextView::npos ? path : path.substr(separator + 1);
  // Only the last dot is cut: "a.b.qvs" gives "a.b".
  const size_t dot = name.rfind(u'.');
  if (dot != TextView::npos) name = name.substr(0, dot);
  return Text(name);
}

Text RuntimeErrorMessage(TextView heading, const SourcePosition& position, TextView errorMessage) {
  Text message(heading);
  message += u"\r\rSource File: ";
  message += FileBaseName(position.file);
  message += u"\rLine Number: ";
  // Stored lines are zero-based: a stored 41 prints as 42.
  message += IntToText(position.line + 1);
  message += u"\r\r";
  message += errorMessage;
  return message;
}

}  // namespace quorvex

/*
 * Maps each start-up failure kind to its exit code and English message, and builds the message-box
 * text from that rule, translating it when a translator is supplied.
 */
#include "bootstrap/startup_failure.h"

namespace quorvex {

StartupFailureRule RuleFor(StartupFailureKind kind) {
  switch (kind) {
    case StartupFailureKind::NoScript:
      return {kExitNoScript, u"For internal use only"};
    case StartupFailureKind::ResourceMissing:
      return {kExitResourceMissing, u"Setup resource not found"};
    case StartupFailureKind::ResourceExtractionFailed:
      return {kExitResourceExtractionFailed, u"Setup resource decompression failure"};
    case StartupFailureKind::UnhandledError:
      break;
  }
  // UnhandledError, and any value outside the enum, falls through to this rule.
  return {kExitUnhandledError, u"Runtime error in install: "};
}

Text StartupFailureMessage(StartupFailureKind kind, TextView detail, Text (*translate)(TextView english)) {
  const StartupFailureRule rule = RuleFor(kind);
  // "For internal use only" is not part of the translatable message set.
  if (kind == StartupFailureKind::NoScript) return Text(rule.message);
  // A null translate keeps the English text, e.g. UnhandledError with detail "x" gives "Runtime
  // error in install: x".
  Text message = translate ? translate(rule.message) : Text(rule.message);
  if (kind == StartupFailureKind::UnhandledError) message += detail;
  return message;
}

}  // namespace quorvex

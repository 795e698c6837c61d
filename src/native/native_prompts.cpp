/*
 * Turns NATIVE_ERROR and NATIVE_OVERWRITE text, file facts and pressed buttons into the
 * processors' decisions. CompareSourceWithTarget produces both the newer flag that DecideOverwrite
 * takes and the strings that OverwritePromptText shows. The answer functions map a button to the
 * processor's answer and to any setting to store for the rest of the run.
 */
#include "native/native_prompts.h"

namespace quorvex {

ErrorPolicy ErrorPolicyOf(TextView nativeError) {
  if (EqualsIgnoreCase(nativeError, u"RETRY")) return ErrorPolicy::Retry;
  if (EqualsIgnoreCase(nativeError, u"IGNORE")) return ErrorPolicy::Ignore;
  if (EqualsIgnoreCase(nativeError, u"ABORT")) return ErrorPolicy::Abort;
  return ErrorPolicy::Ask;
}

// NEVER always skips. ALWAYS copies, and any other value asks, but only when the source is newer
// or older sources are allowed; otherwise the target is kept. Example: "always" with an older
// source and olderAllowed false gives Skip.
OverwriteDecision DecideOverwrite(TextView overwrite, bool olderAllowed, bool sourceNewer) {
  if (EqualsIgnoreCase(overwrite, u"NEVER")) return OverwriteDecision::Skip;
  if (EqualsIgnoreCase(overwrite, u"ALWAYS")) {
    return olderAllowed || sourceNewer ? OverwriteDecision::Copy : OverwriteDecision::Skip;
  }
  return olderAllowed || sourceNewer ? OverwriteDecision::Ask : OverwriteDecision::Skip;
}

Text VersionDisplayText(const VersionQuadruple& version) {
  // A version with all four parts zero is how FileFacts marks a file without a version resource.
  if (version == VersionQuadruple{}) return u"<no version information>";
  return VersionText(version);
}

namespace {

Text DateDisplayText(const FileFacts& facts) {
  // The date text counts only when the time itself was read too; if either is missing, the
  // placeholder is shown.
  return facts.modified && !facts.dateText.empty() ? facts.dateText : Text(u"<unknown date>");
}

bool HasVersion(const FileFacts& facts) { return facts.version != VersionQuadruple{}; }

}  // namespace

SourceNewerResult CompareSourceWithTarget(const FileFacts& source, const FileFacts& target) {
  SourceNewerResult result;
  result.sourceVersion = VersionDisplayText(source.version);
  result.targetVersion = VersionDisplayText(target.version);
  result.sourceDate = DateDisplayText(source);
  result.targetDate = DateDisplayText(target);
  if (HasVersion(source) && HasVersion(target)) {
    result.newer = source.version > target.version;  // part by part, major first
  } else if (HasVersion(target)) {
    result.newer = false;
  } else {
    // A date that cannot be read counts as the oldest possible one.
    result.newer = target.modified.value_or(0) < source.modified.value_or(0);
  }
  return result;
}

Text ErrorPromptText(TextView message) { return Text(message) + u"\r\n\r\nWould you like to try again?"; }

Text OverwritePromptText(TextView target, const SourceNewerResult& facts) {
  // Single carriage returns separate the lines; DisplayText turns each of them into a line break
  // before the dialog shows the text.
  return Text(target) + u"\r\rOld file version: " + facts.targetVersion + u"\rOld file date: " + facts.targetDate +
         u"\r\rNew file version: " + facts.sourceVersion + u"\rNew file date: " + facts.sourceDate +
         u"\r\rWould you like to overwrite this file?";
}

// The "to All" buttons also return the setting that answers later prompts without asking. Cancel,
// and any value outside the enum, aborts and cancels the setup.
ErrorPromptOutcome ErrorPromptAnswer(PromptButton button) {
  switch (button) {
    case PromptButton::Yes: return {ErrorAnswer::Retry, {}, false};
    case PromptButton::YesToAll: return {ErrorAnswer::Retry, u"RETRY", false};
    case PromptButton::No: return {ErrorAnswer::Continue, {}, false};
    case PromptButton::NoToAll: return {ErrorAnswer::Continue, u"IGNORE", false};
    case PromptButton::Cancel: break;
  }
  return {ErrorAnswer::Abort, {}, true};
}

OverwritePromptOutcome OverwritePromptAnswer(PromptButton button) {
  switch (button) {
    case PromptButton::Yes: return {OverwriteAnswer::Copy, {}, false};
    case PromptButton::YesToAll: return {OverwriteAnswer::Copy, u"ALWAYS", false};
    case PromptButton::No: return {OverwriteAnswer::Skip, {}, false};
    case PromptButton::NoToAll: return {OverwriteAnswer::Skip, u"NEVER", false};
    case PromptButton::Cancel: break;
  }
  return {OverwriteAnswer::Abort, {}, true};
}

}  // namespace quorvex

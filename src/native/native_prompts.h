// The decisions of the native engine's error and overwrite processors that
// need no system: how NATIVE_ERROR and NATIVE_OVERWRITE answer, what the
// five-button prompts say, and what each of their buttons means. The
// Windows side reads the files, shows the prompts and stores the variables.
#pragma once

#include <cstdint>
#include <optional>

#include "commands/version_quadruple.h"
#include "native/action_executor.h"
#include "platform/text.h"

namespace quorvex {

// ---- Error processor ----------------------------------------------------

enum class ErrorPolicy { Retry, Ignore, Abort, Ask };

// NATIVE_ERROR: "RETRY", "IGNORE", "ABORT" in any case answer without
// asking; anything else asks.
ErrorPolicy ErrorPolicyOf(TextView nativeError);

// ---- Overwrite processor ------------------------------------------------

enum class OverwriteDecision { Copy, Skip, Ask };

// The decision for an existing target: overwrite is NATIVE_OVERWRITE,
// olderAllowed is NATIVE_OVERWRITE_OLDER, sourceNewer is IsSourceNewer.
OverwriteDecision DecideOverwrite(TextView overwrite, bool olderAllowed, bool sourceNewer);

// What IsSourceNewer knows of one file.
struct FileFacts {
  VersionQuadruple version;  // 0.0.0.0: no version resource
  std::optional<uint64_t> modified;   // the modification time, when it could be read
  Text dateText;                      // that time as the user reads it, "" when unknown
};

struct SourceNewerResult {
  bool newer = false;
  Text sourceVersion, targetDate, sourceDate, targetVersion;
};

// Both files with a version: the source's is higher. Only the target with
// one: false. Otherwise the target is older than the source by date.
SourceNewerResult CompareSourceWithTarget(const FileFacts& source, const FileFacts& target);

// "1.2.3.4", or "<no version information>" for 0.0.0.0.
Text VersionDisplayText(const VersionQuadruple& version);

// ---- The prompts --------------------------------------------------------

// The buttons of both prompts, in the order they are shown.
enum class PromptButton { Yes, No, Cancel, NoToAll, YesToAll };

inline constexpr TextView kErrorPromptCaption = u"Error";
inline constexpr TextView kOverwritePromptCaption = u"Overwrite";

Text ErrorPromptText(TextView message);
Text OverwritePromptText(TextView target, const SourceNewerResult& facts);

// What an answer does: the processor's answer, the value the setting
// variable takes for the rest of the run ("" keeps it), and whether the
// user cancelled the setup (ZARP_IsCancelled := "TRUE").
struct ErrorPromptOutcome {
  ErrorAnswer answer = ErrorAnswer::Retry;
  Text newErrorSetting;
  bool cancelsSetup = false;
};
ErrorPromptOutcome ErrorPromptAnswer(PromptButton button);

struct OverwritePromptOutcome {
  OverwriteAnswer answer = OverwriteAnswer::Copy;
  Text newOverwriteSetting;
  bool cancelsSetup = false;
};
OverwritePromptOutcome OverwritePromptAnswer(PromptButton button);

}  // namespace quorvex

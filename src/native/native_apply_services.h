// What recording installation commands needs from the parts of the native
// engine that act on the machine. Each is provided in the engine's services
// (engine_services.h) by the Windows engine; a recording that needs one that
// is not there ends the run with a runtime error that names it, never in
// silence.
#pragma once

#include <cstdint>

#include "engine/command_context.h"
#include "native/action_plan.h"
#include "platform/text.h"

namespace quorvex {

// The run result of the native thread: -1 failed by an exception, 0
// cancelled or aborted, 1 completed, 2 completed and a restart is needed.
inline constexpr int kRunFailed = -1;
inline constexpr int kRunCancelled = 0;
inline constexpr int kRunCompleted = 1;
inline constexpr int kRunNeedsReboot = 2;

// The runs of the native thread that are not one record.
enum class NativeRun { DelayedInstall, Uninstall };

struct NativeRunOutcome {
  bool spoolerResult = true;  // false: cancelled while ABORTONERROR is true
  int runResult = kRunCompleted;
  Text errorText;             // for LASTERROR; "" when the run gave none
};

// The native apply thread (TNativeThread and its spooler).
class NativeApply {
 public:
  virtual ~NativeApply() = default;
  // LocateSources: whether the setup sources are reachable (asking for them
  // in maintenance); on false LASTERROR says why.
  virtual bool LocateSources() = 0;
  // NativeSpooler in immediate mode: runs record on the native thread and
  // waits for it. False ends the script (cancelled under ABORTONERROR).
  virtual bool RunImmediately(const ActionRecord& record) = 0;
  // Rollback is enabled: NATIVE_ROLLBACK is not "FALSE" and no installation
  // has completed in this run.
  virtual bool RollbackEnabled() = 0;
  // NativeSpooler("ROLLBACK").
  virtual void Rollback() = 0;
  // NativeSpooler("DELAYEDINSTALL") or NativeSpooler("UNINSTALL").
  virtual NativeRunOutcome Run(NativeRun run) = 0;
  // A file had to be replaced at the next restart during this run.
  virtual bool RebootNeeded() = 0;
  // "Apply Changes" completed an installation: the undo log's run ends
  // (written durably), and rollback is off for the rest of the run.
  virtual void CompleteInstallation() = 0;
  // Removes the four files of the native log at base, and with
  // withItsFolder everything in the base's folder and the folder itself.
  virtual void RemoveNativeLog(TextView base, bool withItsFolder) = 0;
};

// The engine cache and the product's registration, the last step of a
// completed "Apply Changes". Provided by the Windows engine; without it a
// run keeps no cache and registers nothing.
class CacheRegistration {
 public:
  virtual ~CacheRegistration() = default;
  // Installing, or neither flag: stores the engine cache and registers the
  // product. Uninstalling only: removes the cache (unless SAVEDATA or
  // MODIFY keeps it) and unregisters the product.
  virtual void AfterApplyChanges(bool install, bool uninstall) = 0;
};

// The pinning facility that pins and unpins the recorded shortcuts
// ("PIN"/"UNPIN"). Provided by system integration; without it nothing is
// pinned.
class ShortcutPinning {
 public:
  virtual ~ShortcutPinning() = default;
  virtual void ApplyPins(bool pin) = 0;
};

// Makes a line's media block available in the data folder (AcquireMedia) in
// setup kind 2.
class LineMediaAcquisition {
 public:
  virtual ~LineMediaAcquisition() = default;
  // sourceFolder: the line's source sub-folder, ending in a backslash.
  virtual void AcquireLineMedia(const CommandContext& context, TextView sourceFolder) = 0;
};

// What "Copy/Move Local Files" weighs when it is recorded.
class RecordingFileSizes {
 public:
  virtual ~RecordingFileSizes() = default;
  // The total size in bytes of the files in folder that match mask (in its
  // subfolders too when recursive), seen in the engine's bitness mode.
  virtual uint64_t MatchingFilesSize(EngineState& engine, TextView folder, TextView mask, bool recursive) = 0;
};

}  // namespace quorvex

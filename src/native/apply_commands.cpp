/*
 * Runs the apply commands through the native engine's NativeApply service. RunApplyChanges checks
 * the sources of a delayed install, then runs the uninstall and after it the install. It folds
 * their outcomes into one result text and LASTERROR. It then either restores the settings a
 * foreign log may change, or finishes the installation, the pins and the cache registration.
 * Without the native engine, each command reports its Windows Installer mode as missing.
 */
#include "native/apply_commands.h"

#include <array>

#include "commands/command_conventions.h"
#include "engine/engine_error.h"
#include "engine/variables.h"
#include "msi/installer_property_lists.h"
#include "native/installation_commands.h"
#include "native/native_apply_services.h"
#include "native/native_log.h"

namespace quorvex {
namespace {

constexpr TextView kApplyChangesOrigin = u"Apply Changes Action";
constexpr TextView kApplyPatchOrigin = u"Apply Patch Action";
constexpr TextView kSourcesNotFound = u"Original setup sources required to complete operation, sources not found";
constexpr TextView kSetupCancelled = u"Setup cancelled";

// The settings an uninstall through a log named by the script may change
// (the log of another product's installation) and gets back afterwards.
constexpr std::array<TextView, 5> kForeignLogSettings = {
    u"NATIVE_ERROR", u"NATIVE_OVERWRITE", u"NATIVE_OVERWRITE_OLDER", u"NATIVE_OVERRIDE_PERMISSIONS",
    u"NATIVE_OVERRIDE_NON_RESTORABLE_PERMISSIONS"};

NativeApply& ApplyOf(const CommandContext& context) {
  return context.engine.services.Require<NativeApply>(u"native apply thread for the command " + Text(context.command));
}

// NATIVE_LOGGING names a log of its own (neither empty nor "FALSE").
bool ExplicitLogLocation() {
  const Text logging = GetVariable(u"NATIVE_LOGGING");
  return !logging.empty() && !EqualsIgnoreCase(logging, u"FALSE");
}

// The Windows Installer engine is not part of this build: the command says
// so as a command that is not built does, and its result is "ERROR".
void ReportInstallerModeMissing(CommandContext& context, int resultParameter, TextView origin) {
  const Text message = u"The Windows Installer mode of \"" + Text(context.command) +
                       u"\" is not available in this build of the engine";
  context.Trace(u"Windows Installer mode not available in this build");
  // Under ABORTONERROR the message ends the script as an engine error. Otherwise it goes to
  // LASTERROR, and the result parameter gets "ERROR".
  if (IsTrue(GetVariable(u"ABORTONERROR"))) throw EEngineError(message);
  AssignVariable(u"LASTERROR", message, origin);
  StoreOutput(context.Parameter(resultParameter), u"ERROR", origin);
}

void StoreResult(const CommandContext& context, int runResult) {
  StoreOutput(context.Parameter(2), ApplyResultText(runResult), kApplyChangesOrigin);
  // Only a reboot result sets REBOOTCOMPUTER; nothing here clears it.
  if (runResult == kRunNeedsReboot) AssignVariable(u"REBOOTCOMPUTER", u"TRUE", kApplyChangesOrigin);
}

// After an uninstall through a log the script named, that log goes: only
// its files when it sits in the folder of the product's earlier log,
// otherwise with its whole folder.
void RemoveExplicitLog(NativeApply& apply) {
  const Text base = GetVariable(u"NATIVE_LOGGING");
  const Text oldLog = GetVariable(u"NATIVE_OLDLOG");
  // When both logs sit in the same folder, false is passed and only the log's files go. When the
  // folders differ, true is passed and the whole folder goes.
  const bool sharedFolder = EqualsIgnoreCase(NativeLogFolderOf(oldLog), NativeLogFolderOf(base));
  apply.RemoveNativeLog(base, !sharedFolder);
}

}  // namespace

TextView ApplyResultText(int runResult) {
  switch (runResult) {
    case kRunCancelled: return u"CANCEL";
    case kRunCompleted: return u"COMPLETE";
    case kRunNeedsReboot: return u"REBOOT";
    default: return u"ERROR";
  }
}

void RunApplyChanges(CommandContext& context) {
  if (!NativeEngineSelected()) {
    ReportInstallerModeMissing(context, 2, kApplyChangesOrigin);
    return;
  }
  NativeApply& apply = ApplyOf(context);
  const bool install = IsTrue(context.Parameter(3));
  const bool uninstall = IsTrue(context.Parameter(4));
  const bool explicitLog = ExplicitLogLocation();
  // These settings are saved before any run, because an uninstall through a foreign log may change
  // them. They are written back only on that path.
  std::array<Text, kForeignLogSettings.size()> savedSettings;
  for (size_t i = 0; i < kForeignLogSettings.size(); ++i) savedSettings[i] = GetVariable(kForeignLogSettings[i]);

  // Only a delayed install needs the payload sources. If they are missing, the command ends as
  // CANCEL with LASTERROR set, before any pinning or run.
  if (install && DelayedMode() && !apply.LocateSources()) {
    AssignVariable(u"LASTERROR", kSourcesNotFound, kApplyChangesOrigin);
    StoreResult(context, kRunCancelled);
    return;
  }

  ShortcutPinning* pinning = context.engine.services.Find<ShortcutPinning>();
  // The false pinning pass comes before the runs, except for an uninstall through a named log. The
  // true pass follows only a successful finish.
  if (!(uninstall && explicitLog) && pinning != nullptr) pinning->ApplyPins(false);

  int result = kRunCompleted;
  Text errorText;
  const auto run = [&](NativeRun which) {
    const NativeRunOutcome outcome = apply.Run(which);
    // A failed spooler result counts as cancelled, whatever runResult says. The error text is
    // taken either way.
    result = outcome.spoolerResult ? outcome.runResult : kRunCancelled;
    errorText = outcome.errorText;
    return outcome.spoolerResult;
  };
  // The uninstall runs first. An install run overwrites its result and error text, so with both,
  // the outcome shown is the install's. A failed delayed install triggers RollbackIfEnabled.
  if (uninstall) run(NativeRun::Uninstall);
  if (install && DelayedMode() && !run(NativeRun::DelayedInstall)) RollbackIfEnabled(context.engine);
  if (errorText.empty() && result == kRunCancelled) errorText = kSetupCancelled;
  // Only a completed run turns into REBOOT; a cancel or an error stays as it is.
  if (result == kRunCompleted && apply.RebootNeeded()) result = kRunNeedsReboot;

  if (!errorText.empty()) AssignVariable(u"LASTERROR", errorText, kApplyChangesOrigin);
  StoreResult(context, result);
  const bool succeeded = result == kRunCompleted || result == kRunNeedsReboot;

  // The saved settings come back whether or not the uninstall succeeded. This path never completes
  // the installation.
  if (uninstall && explicitLog) {
    if (succeeded) RemoveExplicitLog(apply);
    for (size_t i = 0; i < kForeignLogSettings.size(); ++i) {
      AssignVariable(kForeignLogSettings[i], savedSettings[i], u"Native Foreign Log Processor");
    }
    return;
  }
  if (!succeeded) return;
  apply.CompleteInstallation();
  if (pinning != nullptr) pinning->ApplyPins(true);
  if (auto* cache = context.engine.services.Find<CacheRegistration>()) cache->AfterApplyChanges(install, uninstall);
}

void RunApplyPatch(CommandContext& context) {
  if (!NativeEngineSelected()) {
    ReportInstallerModeMissing(context, 1, kApplyPatchOrigin);
    return;
  }
  // The native engine applies no patches.
  StoreOutput(context.Parameter(1), u"ERROR", kApplyPatchOrigin);
}

void RunAccelerateWindowsInstaller(CommandContext& context) {
  // Each set flag adds one bit. For example, flags 1 and 3 give 1 + 4 = 5, which is recorded under
  // MSIFASTINSTALL in both lists.
  int sum = 0;
  if (FlagParameter(context, 1)) sum += 1;
  if (FlagParameter(context, 2)) sum += 2;
  if (FlagParameter(context, 3)) sum += 4;
  InstallerPropertyLists().RecordProperty(u"MSIFASTINSTALL", IntToText(sum));
}

void RollbackIfEnabled(EngineState& engine) {
  // Does nothing without the native engine or a registered NativeApply service.
  if (!NativeEngineSelected()) return;
  NativeApply* apply = engine.services.Find<NativeApply>();
  if (apply != nullptr && apply->RollbackEnabled()) apply->Rollback();
}

}  // namespace quorvex

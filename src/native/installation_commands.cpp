#include "native/installation_commands.h"

#include "commands/command_conventions.h"
#include "engine/runner_state.h"
#include "engine/variables.h"
#include "native/installer_recording.h"
#include "native/native_apply_services.h"
#include "native/parameter_block.h"
#include "native/payload_files.h"
#include "native/pin_lists.h"

namespace quorvex {
namespace {

NativeApply& ApplyOf(const CommandContext& context) {
  return context.engine.services.Require<NativeApply>(u"native apply thread for the command " + Text(context.command));
}

// The bytes of a file command's payload files in the source folder, as its
// executor reports them while it copies: counted into the planned weight, so
// that the bar of a delayed run ends with the last file, not with the first.
uint64_t PayloadBytes(CommandContext& context, RecordingFileSizes& sizes, TextView header) {
  Text source = GetVariable(u"DATADIR");
  if (!source.empty() && source.back() != u'\\') source.push_back(u'\\');
  uint64_t total = 0;
  for (const PayloadFile& file : PayloadGroup(context.image.PayloadFileTable, header)) {
    const Text path = source + file.relativePath;
    const size_t slash = path.rfind(u'\\');
    if (slash == Text::npos) continue;
    total += sizes.MatchingFilesSize(context.engine, path.substr(0, slash), path.substr(slash + 1), false);
  }
  return total;
}

uint64_t WeightOf(CommandContext& context, const ActionRecord& record) {
  const std::vector<Text> fields = record.Fields();
  if (IsFileCommand(record.command) && !fields.empty()) {
    auto* sizes = context.engine.services.Find<RecordingFileSizes>();
    return RecordedWeight(record.command) + (sizes != nullptr ? PayloadBytes(context, *sizes, fields[0]) : 0);
  }
  if (record.command != u"Copy/Move Local Files") return RecordedWeight(record.command);
  auto& sizes = context.engine.services.Require<RecordingFileSizes>(u"file measurement for " + record.command);
  return sizes.MatchingFilesSize(context.engine, fields[0], fields[1], IsTrue(fields[4]));
}

// In setup kind 2 the payload comes in media blocks that are fetched when a
// line that needs one is recorded; a run that has already been cancelled
// fetches nothing more.
void AcquireMediaOfLine(CommandContext& context) {
  if (context.image.SetupKind != 2 || context.lineIndex >= context.image.SourceFolders.size()) return;
  const Text& sourceFolder = context.image.SourceFolders[context.lineIndex];
  if (sourceFolder.empty() || IsTrue(GetVariable(u"ABORTEDONERROR"))) return;
  context.engine.services.Require<LineMediaAcquisition>(u"media acquisition for " + Text(context.command))
      .AcquireLineMedia(context, sourceFolder);
}

void EndScript(CommandContext& context) {
  if (context.engine.runner != nullptr) context.engine.runner->EndRun();
}

void RecordNatively(CommandContext& context) {
  if (context.command == u"Advertised File Type") return;  // the installer's alone
  if (context.command == u"Create Shortcut") RegisterShortcutPins(context);
  if (IsFileCommand(context.command)) {
    // The header names the line's files: without one there is nothing to
    // install, and the build is broken.
    GetCommandHeader(context.image, context.lineIndex);
    AcquireMediaOfLine(context);
  }
  if (!RecordAction(context)) EndScript(context);
}

}  // namespace

bool NativeEngineSelected() { return EqualsIgnoreCase(GetVariable(u"NATIVE_ENGINE"), u"TRUE"); }

bool DelayedMode() { return EqualsIgnoreCase(GetVariable(u"DELAYUNTIL_APPLYCHANGES"), u"TRUE"); }

void RunInstallationCommand(CommandContext& context) {
  // "Configure Service Failure" has nothing in the installer's package: it
  // is a native action under either engine.
  if (NativeEngineSelected() || context.command == u"Configure Service Failure") {
    RecordNatively(context);
  } else {
    if (context.command == u"Create Shortcut") RegisterShortcutPins(context);
    RecordForInstaller(context);
  }
}

bool RecordAction(CommandContext& context) {
  const bool delayed = DelayedMode();
  if (!delayed && IsFileCommand(context.command) && !ApplyOf(context).LocateSources()) return false;
  const bool result = NativeSpooler(context, delayed);
  if (!result) {
    NativeApply& apply = ApplyOf(context);
    if (apply.RollbackEnabled()) apply.Rollback();
  }
  return result;
}

bool NativeSpooler(CommandContext& context, bool delayed) {
  const ActionRecord record = RecordOf(context);
  if (!delayed) return ApplyOf(context).RunImmediately(record);
  const uint64_t weight = WeightOf(context, record);
  ActionPlan().Append(record, weight);
  return true;
}

ActionRecord RecordOf(const CommandContext& context) {
  return ActionRecord{Text(context.command), context.lineIndex, BuildParameterBlock(context),
                      context.engine.bitnessView.mode};
}

// The path is the link the executor creates: the folder with a trailing
// backslash, the shortcut's name as recorded, ".lnk".
void RegisterShortcutPins(const CommandContext& context) {
  Text folder = ExpandPath(HeadOf(context.Parameter(3)));
  if (folder.empty() || folder.back() != u'\\') folder.push_back(u'\\');
  const Text path = folder + LocalizedParameterAt(context, 2, 1) + u".lnk";

  TPinLists& pins = PinLists();
  if (IsTrue(TailOf(context.Parameter(3)))) pins.taskbar.push_back(path);
  if (IsTrue(TailOf(context.Parameter(1)))) pins.startMenu.push_back(path);
  if (IsTrue(TailOf(context.Parameter(6)))) pins.workingFolderFlag.push_back(path);
  if (pins.pinningSupported) {
    const Text iconIndexValue = TailOf(context.Parameter(8));
    if (!iconIndexValue.empty()) pins.iconIndexValue.push_back(path + u"|" + iconIndexValue);
    if (IsTrue(TailOf(context.Parameter(7)))) pins.iconFileFlag.push_back(path);
  }
  const Text showValue = TailOf(context.Parameter(9));
  if (!showValue.empty()) {
    pins.shortcuts.push_back(path + u"|" + showValue + u"|" + ExpandPath(HeadOf(context.Parameter(1))));
  }
}

}  // namespace quorvex

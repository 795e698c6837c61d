/*
 * Implements the archive commands on the script thread. Each maps its paths through the bitness
 * mode's file-system view, fills a worker made by MakeWorker, and sets up its result variable
 * before the run. It then hands the worker to RunWorkerAndWait through RunArchiveWorker, which
 * turns the wait's outcome into the text to store, or into nothing when the cancel ended the
 * script. After an abandoned extraction, the command removes this process's temporary files under
 * the destination and traces any it could not delete. Listing calls ArchiveList directly and
 * formats the paths or the error.
 */
#include "commands/archive_commands.h"

#include <windows.h>

#include <optional>

#include "commands/abandoned_extraction.h"
#include "commands/archive_command_rules.h"
#include "commands/archive_workers.h"
#include "commands/command_conventions.h"
#include "engine/variables.h"
#include "engine/workers/waiting_command.h"
#include "media/archive_wrappers.h"
#include "media/list_result.h"
#include "platform/fs_redirection.h"

namespace quorvex {

namespace {

constexpr TextView kExtractCancelOrigin = u"Cancel at Extract-7Zip Time";
constexpr TextView kCompressCancelOrigin = u"Cancel at Compress-7Zip Time";
constexpr TextView kDeleteCancelOrigin = u"Cancel at Delete-7Zip Time";

constexpr TextView kWorkerNotStarted = u"The archive worker could not be started";
constexpr TextView kWorkerAbandoned = u"The archive worker stopped responding after the cancel and was abandoned";

// The variable named by a result parameter: created empty when it is named
// but missing, then assigned once the command has its result.
class ResultVariable {
 public:
  // Creates the variable before the worker runs, so it exists even when the run ends the script
  // and Store is never called.
  ResultVariable(const CommandContext& context, int parameter)
      : name_(RawParameter(context, parameter)), origin_(OriginOf(context)) {
    CreateWhenMissing(name_, origin_);
  }

  void Store(TextView value) const {
    // A result parameter naming no variable assigns nothing.
    if (!name_.empty()) AssignVariable(name_, value, origin_);
  }

 private:
  Text name_;
  Text origin_;
};

// Paths as the bitness mode's file-system view addresses them.
std::vector<Text> ViewPaths(const DisableFsRedirection& view, const std::vector<Text>& paths) {
  std::vector<Text> mapped;
  mapped.reserve(paths.size());
  // Keeps the order of paths; every entry goes through the same view as the archive path.
  for (const Text& path : paths) mapped.push_back(view.Path(path));
  return mapped;
}

// Runs the worker and waits for it. The command's result, or nothing when
// the user's cancel ended the script (ABORTONERROR): then nothing is
// written.
std::optional<Text> RunArchiveWorker(CommandContext& context, ArchiveWorker& worker, TextView cancelOrigin,
                                     WaitingCommandOutcome& outcome) {
  outcome = RunWorkerAndWait(context, worker, cancelOrigin);
  // The checks run in this order. An abandoned worker may still be running, so its ResultText is
  // never read; the fixed message is stored instead.
  if (outcome.scriptEnded) return std::nullopt;
  if (!outcome.started) return Text(kWorkerNotStarted);
  if (outcome.abandoned) return Text(kWorkerAbandoned);
  return worker.ResultText();
}

std::optional<Text> RunArchiveWorker(CommandContext& context, ArchiveWorker& worker, TextView cancelOrigin) {
  WaitingCommandOutcome outcome;
  return RunArchiveWorker(context, worker, cancelOrigin, outcome);
}

void RunExtractOrTest(CommandContext& context, bool testOnly) {
  const DisableFsRedirection view(context.engine.bitnessView, false);
  const auto worker = MakeWorker<TDirectExtractMedia>(context.engine);
  // Both paths are stored already mapped. The cleanup below therefore searches the same
  // destination the worker wrote into.
  worker->archive = view.Path(PathParameter(context, 1));
  worker->testOnly = testOnly;
  if (testOnly) {
    // Test has no destination, so its password sits in parameter 2. Extract takes the password
    // from 4 and its flags from 5 and 6; both store the result through parameter 3.
    worker->password = ExpandedParameter(context, 2);
  } else {
    worker->destination = view.Path(PathParameter(context, 2));
    worker->password = ExpandedParameter(context, 4);
    worker->overwrite = FlagParameter(context, 5);
    worker->withoutPaths = FlagParameter(context, 6);
  }
  const ResultVariable result(context, 3);
  WaitingCommandOutcome waited;
  const std::optional<Text> outcome = RunArchiveWorker(context, *worker, kExtractCancelOrigin, waited);
  // An extraction given up in the middle of a file leaves that file's
  // temporary copy behind; finished files are whole and stay. The worker,
  // still running, deletes the copy it writes when it stops, and never
  // renames an unfinished one into place.
  if (!testOnly && waited.abandoned) {
    // The worker is a thread of this process, so its temporary files carry this process id. Files
    // of extractions run by other processes keep theirs and stay untouched.
    const AbandonedFiles removed = RemoveAbandonedExtractionFiles(worker->destination, GetCurrentProcessId());
    if (removed.removedAtRestart > 0) {
      context.Trace(IntToText(removed.removedAtRestart) +
                    u" temporary files of the abandoned extraction are still open and are deleted at the next start");
    }
    if (removed.left > 0) {
      context.Trace(IntToText(removed.left) + u" temporary files of the abandoned extraction could not be deleted");
    }
  }
  // Stored only after the cleanup and its traces. An ended script stores nothing.
  if (outcome) result.Store(*outcome);
}

}  // namespace

void RunExtract7ZipArchive(CommandContext& context) { RunExtractOrTest(context, false); }

void RunTest7ZipArchive(CommandContext& context) { RunExtractOrTest(context, true); }

void RunCompress7ZipArchive(CommandContext& context) {
  const DisableFsRedirection view(context.engine.bitnessView, false);
  const auto worker = MakeWorker<TDirectCompressMedia>(context.engine);
  worker->archive = view.Path(PathParameter(context, 1));
  worker->password = ExpandedParameter(context, 2);
  worker->entriesWithFolder = ViewPaths(view, SplitBarList(PathParameter(context, 3)));
  worker->plainEntries = ViewPaths(view, SplitBarList(PathParameter(context, 4)));
  // Updates the engine's persistent codes before the worker starts. A type in parameter 5 or a
  // flag in 7 to 9 therefore carries over to later compress commands that give none.
  const CompressCodes codes =
      TakeCompressCodes(context.engine.compressCodes, RawParameter(context, 5), FlagParameter(context, 7),
                        FlagParameter(context, 8), FlagParameter(context, 9));
  worker->archiveType = codes.archiveType;
  worker->updateMode = codes.updateMode;
  worker->switches = ExpandedParameter(context, 6);
  // Parameter 10 names the result variable.
  const ResultVariable result(context, 10);
  if (const std::optional<Text> outcome = RunArchiveWorker(context, *worker, kCompressCancelOrigin)) {
    result.Store(*outcome);
  }
}

void RunDelete7ZipArchive(CommandContext& context) {
  const DisableFsRedirection view(context.engine.bitnessView, false);
  const auto worker = MakeWorker<TDirectDeleteMedia>(context.engine);
  worker->archive = view.Path(PathParameter(context, 1));
  worker->password = ExpandedParameter(context, 2);
  // Names of items inside the archive, not paths on this machine.
  worker->entries = SplitBarList(PathParameter(context, 3));
  const ResultVariable result(context, 4);
  if (const std::optional<Text> outcome = RunArchiveWorker(context, *worker, kDeleteCancelOrigin)) {
    result.Store(*outcome);
  }
}

// Runs on the script thread without a worker, so there is no cancel origin and no abandon path.
void RunList7ZipArchive(CommandContext& context) {
  const DisableFsRedirection view(context.engine.bitnessView, false);
  const Text archive = view.Path(PathParameter(context, 1));
  const Text password = ExpandedParameter(context, 2);
  const ResultVariable result(context, 3);
  std::vector<Text> paths;
  Text error;
  const bool listed = ArchiveList(archive, password, error, paths);
  // A failed listing stores FormatListError's text instead of the paths.
  result.Store(listed ? FormatListResult(paths) : FormatListError(error));
}

}  // namespace quorvex

// TNativeLog: the native undo log of this process. It keeps the undo
// elements of the current run in memory until they are flushed, writes them
// ahead of the changes they undo, marks where each run starts and how it
// ended, chooses the log's location from NATIVE_LOGGING, and replays the log
// for uninstall, rollback and the recovery of an interrupted run.
//
// The log is four files at a base path: base + ".native.elements.log",
// ".native.data.log", ".native.weight.log", ".native.bitness.log"; line N of
// each belongs to entry N (native_log_codec.h). They are only ever appended
// to. Of each entry the data, weight and bitness lines reach the disk before
// its kind line, so an entry torn by a crash never reads as a whole one.
//
// Write-ahead, as an executor uses it:
//   if (!log.LogBeforeChange(element)) -> the step fails; nothing was logged
//   make the change
//   the change failed for good (ignored)? -> log.UnlogLast()
// or, for many elements that precede one change, LogUndo for each, then
// Flush before the change; or, for the elements of several changes that
// each only remove what the run itself creates (new files), all of them
// at once through LogBeforeChanges, then the changes, with
// UnlogLastDurably for the last ones whose changes were not made after all.
//
// One object lives for the whole process (owned by the start-up sequence and
// provided in the engine's services); the native thread writes it while it
// runs, the script thread flushes it between runs; the two never overlap.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "commands/command_services.h"
#include "native/native_log_files.h"
#include "native/native_log_runs.h"
#include "native/undo_element.h"
#include "native/undo_replay.h"
#include "platform/text.h"

namespace quorvex {

// The four file names of a base.
struct NativeLogPaths {
  Text elements, data, weight, bitness;
};
NativeLogPaths NativeLogPathsOf(TextView base);

// The folder of a base with its trailing backslash ("" when the base has no
// folder part).
Text NativeLogFolderOf(TextView base);

class TNativeLog final : public NativeLogControl {
 public:
  // defaultBase gives the base in the engine cache: the cache root of the
  // setup's scope, the revision code, a backslash and the product code.
  // sessionId names this process's runs (a fresh GUID per process); the
  // runs are sessionId + "." + 1, 2, ...
  TNativeLog(NativeLogFiles& files, std::function<Text()> defaultBase, Text sessionId);

  // NativeLogBase: NATIVE_LOGGING when it is neither empty nor "FALSE" and
  // all four files exist there; otherwise the default base.
  Text NativeLogBase();
  // NATIVE_LOGGING is "FALSE" (any case): nothing is logged.
  static bool LoggingSwitchedOff();

  // ---- Writing (the native thread) ----

  // LogUndo: appends element to the in-memory log; the first element of a
  // run also starts the run. With logging switched off nothing happens.
  // False (nothing appended) when the element cannot be written so that it
  // reads back as itself (see EncodeLogEntry).
  bool LogUndo(const UndoElement& element);
  // FlushNativeLog(NativeLogBase()): every pending entry onto the disk,
  // creating the log's folder when there is something to write. The four
  // files are created when missing. False when it could not be written; the
  // pending entries are kept for the next flush.
  bool Flush();
  // LogUndo and Flush as one step: true once element is on the disk, so the
  // change it undoes may be made. On false nothing of element remains.
  bool LogBeforeChange(const UndoElement& element);
  // The same for several elements, written in one batch ahead of the
  // changes they undo: true once all of them are on the disk. On false none
  // of them is logged (see Flush for what a failed write leaves).
  bool LogBeforeChanges(const std::vector<UndoElement>& elements);
  // UnlogLast: the last element logged in this run stands for no change (its
  // step failed and was ignored). An element still in memory is dropped;
  // one already on the disk is withdrawn by a marker.
  void UnlogLast();
  // UnlogLast for the last count elements, on the disk before it returns:
  // false when the withdrawals could not be written (they stay pending, and
  // a replay of this process honours them all the same).
  bool UnlogLastDurably(size_t count);

  // ---- Runs ----

  // The current run's id; "" until the first element of a run is logged.
  const Text& CurrentRunId() const { return runId_; }
  // The installation completed: its end is marked, durably, at every base
  // the run wrote to. Returns the kept copies of the run's "Restore File"
  // elements, which the caller deletes now (after the mark, never before);
  // nothing when the mark could not be written (the run stays open and the
  // kept copies must stay). Without a run, the log is only flushed.
  std::optional<std::vector<Text>> CompleteRun();
  // A run of this process has logged changes and has not ended yet.
  bool HasOpenRun() const { return !runId_.empty(); }
  // The runs of the log at NativeLogBase() that never ended, other than the
  // current one: left by a killed or crashed run, for the next run to take
  // back (ProcessNativeLog with InterruptedRuns) before it starts.
  std::vector<Text> FindInterruptedRuns();

  // ---- Replay (the native thread) ----

  // ProcessNativeLog: flushes, reads the log at NativeLogBase() (with the
  // withdrawals that could not be written) and replays
  // the elements of scope backwards through host. 1 on completion, 0 when
  // stopped. After a completed rollback (CurrentRun or InterruptedRuns) the
  // runs are marked rolled back, so no later replay takes them back again,
  // and the current run is over. When this process created the log's folder
  // and a completed replay left nothing to take back (every run in it rolled
  // back, or an uninstall), the files and the folder are removed.
  int ProcessNativeLog(ReplayScope scope, UndoReplayHost& host);

  // The entries of the log at base as they are on the disk.
  NativeLogContents Read(TextView base);
  // Closes the files kept open between appends (a job of the native thread
  // has ended): the log can be copied or removed with its folder now.
  void CloseFiles() { files_.CloseAppendedFiles(); }

  // ---- NativeLogControl ("Set Variable" of NATIVE_LOGGING) ----
  bool LogSetUsable(TextView base) override;
  bool HasPendingEntries() override { return !pending_.empty(); }
  void FlushNativeLog() override { Flush(); }

 private:
  void StartRunWhenNone();
  void EndRun();
  bool WriteEntries(TextView base, const std::vector<LogEntry>& entries);
  bool Reconcile(TextView base);
  bool FolderCreatedHere(TextView base) const;
  void RemoveLogFiles(TextView base);

  NativeLogFiles& files_;
  std::function<Text()> defaultBase_;
  Text sessionId_;
  uint64_t runNumber_ = 0;

  Text runId_;
  size_t liveElements_ = 0;              // logged in this run and not withdrawn
  std::vector<Text> runBases_;           // bases that hold this run's start, in order of first use
  std::vector<LogEntry> pending_;        // the in-memory log
  std::vector<Text> reconciledBases_;    // bases whose files were aligned by this process
  std::vector<Text> createdFolders_;     // log folders this process created
};

}  // namespace quorvex

// The runs of a native log and which undo elements a replay takes back.
//
// Each run of the engine that changes the machine writes a "$ZARPRUN$"
// marker before its first element and a "$ZARPRUNEND$" marker when it
// completes or has been rolled back. Elements belong to the run whose start
// precedes them; elements before any start (a log of an older engine) form
// one completed run with an empty id. A run with a start and no end was
// interrupted (the process was killed, or the machine went down).
// "$ZARPWITHDRAW$" takes the run's last live element out of every replay.
#pragma once

#include <cstdint>
#include <vector>

#include "native/native_log_reader.h"
#include "platform/text.h"

namespace quorvex {

enum class ReplayScope {
  Everything,       // uninstall: every run except the rolled-back ones
  CurrentRun,       // rollback: only the run of the given id
  InterruptedRuns,  // recovery: the runs that never ended, except the given one
};

enum class RunState { Open, Completed, RolledBack };

struct RunSummary {
  Text id;
  RunState state = RunState::Open;
  size_t liveEntries = 0;  // elements (readable or not) that a replay would meet
  bool operator==(const RunSummary&) const = default;
};

// One entry a replay meets, in log order. An unreadable entry is met (and
// reported) but never undone.
struct ReplayItem {
  size_t entry = 0;  // 1-based entry number in the log
  std::variant<UndoElement, UnreadableEntry> content;
  Text runId;
  // The run completed: a "Restore File" of it acts as "Delete File".
  bool runCompleted = false;
};

struct ReplaySelection {
  std::vector<ReplayItem> items;  // in log order; the replay runs them backwards
  uint64_t totalWeight = 0;
  std::vector<Text> runs;  // the ids of the runs met, in order of first appearance
};

std::vector<RunSummary> SummariseRuns(const NativeLogContents& contents);
ReplaySelection SelectForReplay(const NativeLogContents& contents, ReplayScope scope, TextView currentRunId);
// The ids of the runs that started and never ended, other than currentRunId.
std::vector<Text> InterruptedRuns(const NativeLogContents& contents, TextView currentRunId);

}  // namespace quorvex

/*
 * Works out the native log's runs from its decoded entries in one walk. A start marker sets the
 * current run. Undo elements and unreadable entries become live in that run. A withdraw marker
 * removes its run's latest live entry, and an end marker sets a run's final state. The walk yields
 * run summaries in order of first mention, the live entries to replay for a scope, and the open
 * runs other than the current one.
 */
#include "native/native_log_runs.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace quorvex {
namespace {

struct LiveEntry {
  size_t entry;
  // content points into the NativeLogContents given to Walk and is valid only while that lives.
  const LogEntry* content;
  Text runId;
};

// The log walked once: the live entries with their runs, and each run's
// state in order of first appearance.
struct RunWalk {
  std::vector<LiveEntry> live;
  std::vector<RunSummary> runs;
  std::map<Text, size_t> runIndex;

  RunSummary& Run(const Text& id) {
    const auto [found, added] = runIndex.emplace(id, runs.size());
    // The first mention adds the run. Run "", which holds entries before any start, is Completed;
    // every other run is Open until an end marker. A repeated start reuses the existing run.
    if (added) runs.push_back(RunSummary{id, id.empty() ? RunState::Completed : RunState::Open, 0});
    return runs[found->second];
  }

  const RunSummary* Find(const Text& id) const {
    const auto found = runIndex.find(id);
    return found == runIndex.end() ? nullptr : &runs[found->second];
  }
};

RunWalk Walk(const NativeLogContents& contents) {
  RunWalk walk;
  Text current;  // elements before any start belong to the older engine's run ""
  for (size_t i = 0; i < contents.entries.size(); ++i) {
    const LogEntry& entry = contents.entries[i];
    if (const auto* start = std::get_if<RunStartMarker>(&entry)) {
      current = start->runId;
      walk.Run(current);
    } else if (const auto* end = std::get_if<RunEndMarker>(&entry)) {
      // An end marker for a run never started still adds it, and a later end marker overwrites the
      // earlier state.
      walk.Run(end->runId).state = end->state == RunEndState::Completed ? RunState::Completed : RunState::RolledBack;
    } else if (const auto* withdraw = std::get_if<WithdrawMarker>(&entry)) {
      // Only the latest live entry of the named run is removed, even when other runs' entries
      // follow it. With live entries 3 (A), 4 (B) and 6 (A), withdrawing A removes 6. Nothing
      // happens when the run has none. std::next(last).base() is the forward iterator to the same
      // element.
      const auto last = std::find_if(walk.live.rbegin(), walk.live.rend(),
                                     [&](const LiveEntry& live) { return live.runId == withdraw->runId; });
      if (last != walk.live.rend()) walk.live.erase(std::next(last).base());
    } else {
      walk.Run(current);
      walk.live.push_back(LiveEntry{i + 1, &entry, current});
    }
  }
  // Counted after every withdrawal, so liveEntries holds survivors only.
  for (const LiveEntry& live : walk.live) ++walk.Run(live.runId).liveEntries;
  return walk;
}

bool Selected(const RunSummary& run, ReplayScope scope, TextView currentRunId) {
  switch (scope) {
    case ReplayScope::Everything:
      // Includes run "" and open runs, but no rolled-back run.
      return run.state != RunState::RolledBack;
    case ReplayScope::CurrentRun:
      // The older engine's run has no id and is never the current one.
      return !currentRunId.empty() && run.id == currentRunId && run.state != RunState::RolledBack;
    case ReplayScope::InterruptedRuns:
      // Run "" is Completed and so never interrupted. An empty currentRunId leaves every open run
      // selected.
      return run.state == RunState::Open && run.id != currentRunId;
  }
  return false;
}

}  // namespace

std::vector<RunSummary> SummariseRuns(const NativeLogContents& contents) { return Walk(contents).runs; }

ReplaySelection SelectForReplay(const NativeLogContents& contents, ReplayScope scope, TextView currentRunId) {
  const RunWalk walk = Walk(contents);
  ReplaySelection selection;
  for (const LiveEntry& live : walk.live) {
    const RunSummary* run = walk.Find(live.runId);
    if (run == nullptr || !Selected(*run, scope, currentRunId)) continue;
    ReplayItem item;
    item.entry = live.entry;
    item.runId = live.runId;
    item.runCompleted = run->state == RunState::Completed;
    if (const auto* element = std::get_if<UndoElement>(live.content)) {
      item.content = *element;
      // Saturating sum: a total of UINT64_MAX - 5 plus a weight of 10 stays at UINT64_MAX instead
      // of wrapping.
      const uint64_t room = UINT64_MAX - selection.totalWeight;
      selection.totalWeight += std::min(room, element->weight);
    } else {
      // Markers never become live, so any other live content is an UnreadableEntry.
      item.content = std::get<UnreadableEntry>(*live.content);
    }
    // Runs are listed in the order of their first selected item.
    if (std::find(selection.runs.begin(), selection.runs.end(), live.runId) == selection.runs.end()) {
      selection.runs.push_back(live.runId);
    }
    selection.items.push_back(std::move(item));
  }
  return selection;
}

std::vector<Text> InterruptedRuns(const NativeLogContents& contents, TextView currentRunId) {
  std::vector<Text> ids;
  // Unlike the InterruptedRuns scope of SelectForReplay, this also lists open runs that have no
  // live entries.
  for (const RunSummary& run : SummariseRuns(contents)) {
    if (run.state == RunState::Open && run.id != currentRunId) ids.push_back(run.id);
  }
  return ids;
}

}  // namespace quorvex

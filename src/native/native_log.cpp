#include "native/native_log.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/variables.h"

namespace quorvex {
namespace {

constexpr TextView kLoggingVariable = u"NATIVE_LOGGING";

bool Contains(const std::vector<Text>& list, TextView text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

std::array<Text, 4> PathList(TextView base) {
  const NativeLogPaths paths = NativeLogPathsOf(base);
  return {paths.elements, paths.data, paths.weight, paths.bitness};
}

}  // namespace

NativeLogPaths NativeLogPathsOf(TextView base) {
  const Text stem(base);
  return NativeLogPaths{stem + u".native.elements.log", stem + u".native.data.log", stem + u".native.weight.log",
                        stem + u".native.bitness.log"};
}

Text NativeLogFolderOf(TextView base) {
  const size_t slash = base.rfind(u'\\');
  return slash == TextView::npos ? Text() : Text(base.substr(0, slash + 1));
}

TNativeLog::TNativeLog(NativeLogFiles& files, std::function<Text()> defaultBase, Text sessionId)
    : files_(files), defaultBase_(std::move(defaultBase)), sessionId_(std::move(sessionId)) {}

bool TNativeLog::LoggingSwitchedOff() { return EqualsIgnoreCase(GetVariable(kLoggingVariable), u"FALSE"); }

Text TNativeLog::NativeLogBase() {
  const Text chosen = GetVariable(kLoggingVariable);
  if (!chosen.empty() && !EqualsIgnoreCase(chosen, u"FALSE")) {
    const Text folder = NativeLogFolderOf(chosen);
    if (!folder.empty() && files_.FolderExists(folder)) {
      const auto paths = PathList(chosen);
      if (std::all_of(paths.begin(), paths.end(), [&](const Text& path) { return files_.FileExists(path); })) {
        return chosen;
      }
    }
  }
  return defaultBase_();
}

// ---- Writing --------------------------------------------------------------

bool TNativeLog::LogUndo(const UndoElement& element) {
  if (LoggingSwitchedOff()) return true;
  if (!EncodeLogEntry(element)) return false;
  StartRunWhenNone();
  pending_.emplace_back(element);
  ++liveElements_;
  return true;
}

bool TNativeLog::Flush() {
  const Text base = NativeLogBase();
  if (!WriteEntries(base, pending_)) return false;
  pending_.clear();
  return true;
}

bool TNativeLog::LogBeforeChange(const UndoElement& element) {
  if (LoggingSwitchedOff()) return true;
  if (!LogUndo(element)) return false;
  if (Flush()) return true;
  pending_.pop_back();  // the element never reached the disk: its change must not be made
  --liveElements_;
  return false;
}

bool TNativeLog::LogBeforeChanges(const std::vector<UndoElement>& elements) {
  if (LoggingSwitchedOff()) return true;
  size_t added = 0;
  while (added < elements.size() && LogUndo(elements[added])) ++added;
  if (added == elements.size() && Flush()) return true;
  // None of them may stand for a change: the changes will not be made.
  pending_.erase(pending_.end() - static_cast<std::ptrdiff_t>(added), pending_.end());
  liveElements_ -= added;
  return false;
}

bool TNativeLog::UnlogLastDurably(size_t count) {
  for (size_t i = 0; i < count; ++i) UnlogLast();
  return Flush();
}

void TNativeLog::UnlogLast() {
  if (LoggingSwitchedOff() || liveElements_ == 0) return;
  --liveElements_;
  // Pending elements always follow the last pending withdrawal, so the last
  // pending element, when there is one, is the run's last live element.
  if (!pending_.empty() && std::holds_alternative<UndoElement>(pending_.back())) {
    pending_.pop_back();
  } else {
    pending_.emplace_back(WithdrawMarker{runId_});
  }
}

// Writes entries at base, each run's start first where the run has not
// written there yet. The data, weight and bitness lines go first, the kind
// lines last.
bool TNativeLog::WriteEntries(TextView base, const std::vector<LogEntry>& entries) {
  const Text folder = NativeLogFolderOf(base);
  if (folder.empty()) return false;
  if (!files_.FolderExists(folder)) {
    if (entries.empty()) return true;  // nothing to write and nowhere to put it
    if (!files_.CreateFolder(folder)) return false;
    if (!Contains(createdFolders_, folder)) createdFolders_.push_back(folder);
  }
  if (!Reconcile(base)) return false;

  std::vector<LogEntry> toWrite;
  const bool ofThisRun = std::any_of(entries.begin(), entries.end(), [](const LogEntry& entry) {
    return std::holds_alternative<UndoElement>(entry) || std::holds_alternative<WithdrawMarker>(entry);
  });
  const bool startsHere = !runId_.empty() && ofThisRun && !Contains(runBases_, base);
  if (startsHere) toWrite.emplace_back(RunStartMarker{runId_});
  toWrite.insert(toWrite.end(), entries.begin(), entries.end());

  std::array<std::string, 4> bytes;  // elements, data, weight, bitness
  for (const LogEntry& entry : toWrite) {
    const auto lines = EncodeLogEntry(entry);
    if (!lines) return false;  // cannot happen: LogUndo let only writable elements in
    bytes[0] += TextToUtf8(lines->kind) + "\r\n";
    bytes[1] += TextToUtf8(lines->data) + "\r\n";
    bytes[2] += TextToUtf8(lines->weight) + "\r\n";
    bytes[3] += TextToUtf8(lines->bitness) + "\r\n";
  }
  // The data, weight and bitness lines are on the disk before the kind
  // lines: an entry whose kind line made it is whole. The three are written
  // first and then made durable, so the system can commit them together.
  const auto paths = PathList(base);
  bool written = true;
  for (size_t f : {1, 2, 3}) written = written && files_.Append(paths[f], bytes[f]);
  for (size_t f : {1, 2, 3}) written = written && files_.MakeDurable(paths[f]);
  written = written && files_.AppendDurably(paths[0], bytes[0]);
  if (!written) {
    // Part of it may be on the disk: align the files again before the next write.
    std::erase(reconciledBases_, Text(base));
    return false;
  }
  if (startsHere) runBases_.emplace_back(base);
  return true;
}

// The first write of this process to a log (and the first after a failed
// one) finds the four files with the same number of lines: a line torn by a
// crash is ended, and files that fell behind get empty lines. An entry made
// of such lines has no kind it could be read as (its kind line is empty or
// was cut short), so it is never replayed.
bool TNativeLog::Reconcile(TextView base) {
  if (Contains(reconciledBases_, base)) return true;
  const auto paths = PathList(base);
  std::array<size_t, 4> lines{};
  std::array<bool, 4> torn{};
  for (size_t f = 0; f < 4; ++f) {
    const auto content = files_.ReadFile(paths[f]);
    if (!content) continue;
    const LogLineCount count = CountLogLines(*content);
    lines[f] = count.complete + (count.tornTail ? 1 : 0);
    torn[f] = count.tornTail;
  }
  const size_t target = *std::max_element(lines.begin(), lines.end());
  for (size_t f : {1, 2, 3, 0}) {
    std::string padding = torn[f] ? "\r\n" : "";
    for (size_t n = lines[f]; n < target; ++n) padding += "\r\n";
    if (!padding.empty() && !files_.AppendDurably(paths[f], padding)) return false;
  }
  reconciledBases_.emplace_back(base);
  return true;
}

// ---- Runs -----------------------------------------------------------------

void TNativeLog::StartRunWhenNone() {
  if (!runId_.empty()) return;
  runId_ = sessionId_ + u"." + IntToText(static_cast<int64_t>(++runNumber_));
  liveElements_ = 0;
  runBases_.clear();
}

void TNativeLog::EndRun() {
  runId_.clear();
  liveElements_ = 0;
  runBases_.clear();
}

std::optional<std::vector<Text>> TNativeLog::CompleteRun() {
  // The run's end is the last write of the process for now: its files are
  // closed on every way out, so the cache and the log can be removed.
  struct CloseAtEnd {
    NativeLogFiles& files;
    ~CloseAtEnd() { files.CloseAppendedFiles(); }
  } closeAtEnd{files_};
  if (runId_.empty()) {
    if (!Flush()) return std::nullopt;
    return std::vector<Text>{};
  }
  if (!Flush()) return std::nullopt;
  const std::vector<LogEntry> end{RunEndMarker{runId_, RunEndState::Completed}};
  for (const Text& base : std::vector<Text>(runBases_)) {
    if (!WriteEntries(base, end)) return std::nullopt;
  }
  std::vector<Text> keptCopies;
  for (const Text& base : runBases_) {
    const ReplaySelection run = SelectForReplay(Read(base), ReplayScope::CurrentRun, runId_);
    for (const ReplayItem& item : run.items) {
      const auto* element = std::get_if<UndoElement>(&item.content);
      if (element == nullptr) continue;
      if (const auto* restore = std::get_if<RestoreFile>(&element->action)) keptCopies.push_back(restore->keptCopy);
    }
  }
  EndRun();
  return keptCopies;
}

std::vector<Text> TNativeLog::FindInterruptedRuns() { return InterruptedRuns(Read(NativeLogBase()), runId_); }

NativeLogContents TNativeLog::Read(TextView base) {
  const NativeLogPaths paths = NativeLogPathsOf(base);
  return ReadNativeLog(NativeLogBytes{files_.ReadFile(paths.elements), files_.ReadFile(paths.data),
                                      files_.ReadFile(paths.weight), files_.ReadFile(paths.bitness)});
}

// ---- Replay ---------------------------------------------------------------

int TNativeLog::ProcessNativeLog(ReplayScope scope, UndoReplayHost& host) {
  // What cannot be written stands for changes that were never made; a
  // withdrawal that cannot be written still voids its element on the disk
  // for this replay.
  const bool flushed = Flush();
  const Text base = NativeLogBase();
  NativeLogContents contents = Read(base);
  if (!flushed) {
    for (const LogEntry& entry : pending_) {
      if (std::holds_alternative<WithdrawMarker>(entry)) contents.entries.push_back(entry);
    }
  }
  const ReplaySelection selection = SelectForReplay(contents, scope, runId_);
  const bool uninstall = scope == ReplayScope::Everything;
  const int result = ReplayUndoElements(selection, uninstall, host);
  if (result != 1) return result;  // what was not taken back stays in the log

  if (!uninstall) {
    std::vector<Text> taken = scope == ReplayScope::InterruptedRuns ? InterruptedRuns(contents, runId_)
                                                                    : std::vector<Text>{};
    if (scope == ReplayScope::CurrentRun && !runId_.empty() && Contains(runBases_, base)) taken.push_back(runId_);
    std::vector<LogEntry> ends;
    for (const Text& run : taken) ends.emplace_back(RunEndMarker{run, RunEndState::RolledBack});
    if (!ends.empty()) WriteEntries(base, ends);
    if (scope == ReplayScope::CurrentRun) {
      pending_.clear();  // withdrawals and elements of the run that is over
      EndRun();
    }
  }
  // A log this process started holds nothing of an earlier installation:
  // once nothing in it is left to take back, it goes.
  if (FolderCreatedHere(base)) {
    const std::vector<RunSummary> runs = SummariseRuns(Read(base));
    const bool allRolledBack = !runs.empty() && std::all_of(runs.begin(), runs.end(), [](const RunSummary& run) {
      return run.state == RunState::RolledBack;
    });
    if (uninstall || allRolledBack) RemoveLogFiles(base);
  }
  return result;
}

bool TNativeLog::FolderCreatedHere(TextView base) const { return Contains(createdFolders_, NativeLogFolderOf(base)); }

void TNativeLog::RemoveLogFiles(TextView base) {
  for (const Text& path : PathList(base)) files_.DeleteFile(path);
  const Text folder = NativeLogFolderOf(base);
  files_.RemoveEmptyFolder(folder);
  std::erase(reconciledBases_, Text(base));
  std::erase(createdFolders_, folder);
}

// ---- NATIVE_LOGGING -----------------------------------------------------------

bool TNativeLog::LogSetUsable(TextView base) {
  if (NativeLogFolderOf(base).empty()) return false;
  const auto paths = PathList(base);
  const auto existing = std::count_if(paths.begin(), paths.end(), [&](const Text& path) { return files_.FileExists(path); });
  if (existing == 4) return true;
  if (existing > 0) return false;
  for (size_t f = 0; f < paths.size(); ++f) {
    if (files_.AppendDurably(paths[f], "")) continue;
    for (size_t created = 0; created <= f; ++created) files_.DeleteFile(paths[created]);
    return false;
  }
  return true;
}

}  // namespace quorvex

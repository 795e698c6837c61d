// The replay through a recording double of the native thread: newest
// element first, each in its own bitness mode, failures logged and passed
// over, an abort or (during uninstall) a cancel stopping it, progress driven
// by the weights.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "native/undo_replay.h"

namespace quorvex::testing {
namespace {

// Stands in for the native thread during replay: every call is recorded as text in the order it
// came, log lines are kept apart, and each undo answers with the result stored under its progress
// text, or a value-initialised one when none is stored.
class RecordingHost final : public UndoReplayHost {
 public:
  std::vector<Text> calls;
  std::vector<Text> log;
  std::map<Text, UndoStepResult> results;  // by the element's progress text
  // The count is raised before the comparison, so 0 never matches; with 1 the very first report
  // answers "stop".
  int cancelAtProgress = 0;                // the n-th progress report answers "stop"
  int progressReports = 0;

  void BeginReplay(uint64_t maximum) override { calls.push_back(u"begin " + IntToText(static_cast<int64_t>(maximum))); }
  void EndReplay() override { calls.push_back(u"end"); }
  UndoStepResult Undo(const UndoElement& element, bool runCompleted) override {
    const Text text = UndoProgressText(element.action);
    calls.push_back(u"undo " + text + u" in " + IntToText(static_cast<int>(element.bitness)) +
                    (runCompleted ? u" completed" : u""));
    const auto found = results.find(text);
    return found == results.end() ? UndoStepResult{} : found->second;
  }
  bool NativeProgress(TextView text, uint64_t units) override {
    calls.push_back(u"progress " + Text(text) + u" " + IntToText(static_cast<int64_t>(units)));
    return ++progressReports != cancelAtProgress;
  }
  void WriteLogLine(TextView line) override { log.emplace_back(line); }
};

// The bitness defaults to Win32, which shows as 0 in the recorded call text; X64 shows as 1.
ReplayItem Item(size_t entry, UndoAction action, BitnessMode bitness = BitnessMode::Win32, bool completed = false) {
  ReplayItem item;
  item.entry = entry;
  item.content = MakeUndoElement(std::move(action), bitness);
  item.runCompleted = completed;
  return item;
}

// Only readable elements add their weight, so unreadable entries take no share of the progress
// range.
ReplaySelection Selection(std::vector<ReplayItem> items) {
  ReplaySelection selection;
  for (const ReplayItem& item : items) {
    if (const auto* element = std::get_if<UndoElement>(&item.content)) selection.totalWeight += element->weight;
  }
  selection.items = std::move(items);
  return selection;
}

// Entry 3 is undone first and entry 1 last; entry 2 is unreadable, so it is only logged as skipped
// and gets no undo call or progress report.
TEST(UndoReplay, UndoesNewestFirstWithEachElementsOwnBitnessAndWeight) {
  RecordingHost host;
  ReplayItem unreadable;
  unreadable.entry = 2;
  unreadable.content = UnreadableEntry{u"Format Disk", u"unknown kind"};
  const ReplaySelection selection =
      Selection({Item(1, DeleteFolder{{u"C:\\App"}}, BitnessMode::X64, true), unreadable,
                 Item(3, DeleteFile{u"C:\\App\\a b.dll"})});
  EXPECT_EQ(ReplayUndoElements(selection, true, host), 1);
  // 2048 is the two readable elements at 1024 each; only entry 1, marked as from a completed run,
  // carries "completed".
  EXPECT_EQ(host.calls, (std::vector<Text>{u"begin 2048", u"undo C:\\App\\a b.dll in 0", u"progress C:\\App\\a b.dll 1024",
                                           u"undo C:\\App in 1 completed", u"progress C:\\App 1024", u"end"}));
  // The path with a blank is logged in quotes and the one without stays bare.
  EXPECT_EQ(host.log, (std::vector<Text>{
                          u"        <Delete File>", u"        < \"C:\\App\\a b.dll\" >", u"        </Delete File>",
                          u"        <Skipped> undo element 2 (Format Disk): unknown kind </Skipped>",
                          u"        <Delete Folder>", u"        < C:\\App >", u"        </Delete Folder>"}));
}

TEST(UndoReplay, AFailureIsPassedOverAndAnAbortStops) {
  const ReplaySelection selection =
      Selection({Item(1, DeleteFile{u"C:\\1"}), Item(2, DeleteFile{u"C:\\2"}), Item(3, DeleteFile{u"C:\\3"})});
  RecordingHost failing;
  failing.results[u"C:\\3"] = UndoStepResult{UndoOutcome::Failed, {}};
  // Although the newest element fails, all three are still tried and the replay returns 1, as when
  // it reaches its end.
  EXPECT_EQ(ReplayUndoElements(selection, true, failing), 1);
  EXPECT_EQ(std::count_if(failing.calls.begin(), failing.calls.end(),
                          [](const Text& call) { return call.starts_with(u"undo"); }),
            3);

  RecordingHost aborting;
  aborting.results[u"C:\\2"] = UndoStepResult{UndoOutcome::Abort, {}};
  // Once C:\2 aborts, C:\1 is never undone, yet the replay still ends and the aborted element's
  // closing tag is logged.
  EXPECT_EQ(ReplayUndoElements(selection, false, aborting), 0);
  EXPECT_EQ(aborting.calls.back(), u"end") << "what BeginReplay kept is put back on every path";
  EXPECT_EQ(std::find(aborting.calls.begin(), aborting.calls.end(), u"undo C:\\1 in 0"), aborting.calls.end());
  EXPECT_EQ(aborting.log.back(), u"        </Delete File>");
}

// A cancel stops an uninstall; a rollback always runs to its end.
TEST(UndoReplay, ACancelStopsAnUninstallButNotARollback) {
  const ReplaySelection selection = Selection({Item(1, DeleteFile{u"C:\\1"}), Item(2, DeleteFile{u"C:\\2"})});
  for (const bool uninstall : {true, false}) {
    RecordingHost host;
    // The first report answers "stop": an uninstall stops there and returns 0, while a rollback
    // goes on to its second report and returns 1.
    host.cancelAtProgress = 1;
    EXPECT_EQ(ReplayUndoElements(selection, uninstall, host), uninstall ? 0 : 1);
    EXPECT_EQ(host.progressReports, uninstall ? 1 : 2);
  }
}

TEST(UndoReplay, TheExecutorsProgressTextWins) {
  RecordingHost host;
  // The executor's own text, PATH=C:\Rest, replaces the default text PATH; calls[2] is the report
  // right after begin and undo.
  host.results[u"PATH"] = UndoStepResult{UndoOutcome::Done, u"PATH=C:\\Rest"};
  ReplayUndoElements(Selection({Item(1, DeleteEnvironment{RegistryRoot::CurrentUser, u"Environment", u"PATH",
                                                          u";C:\\App", EnvironmentValueType::String, false})}),
                     true, host);
  EXPECT_EQ(host.calls[2], u"progress PATH=C:\\Rest 1024");
}

}  // namespace
}  // namespace quorvex::testing

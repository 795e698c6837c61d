/*
 * Replays the selection from its last item to its first, inside a guard that pairs BeginReplay
 * with EndReplay on every return. An unreadable entry gets one skipped line. Each readable element
 * is logged as an opening tag of its kind, a line of its encoded data, whatever the host's Undo
 * writes, and a closing tag. It is then reported to progress with its weight. The result is 0 at
 * the first abort, or at a refused progress when cancelStops is set, and 1 otherwise.
 */
#include "native/undo_replay.h"

#include "engine/comma_text.h"
#include "native/native_log_codec.h"

namespace quorvex {
namespace {

constexpr TextView kIndent = u"        ";

// EndReplay on every path out of the replay.
class ReplayScopeGuard {
 public:
  // BeginReplay runs in the constructor, so the destructor's EndReplay pairs with it whichever
  // return leaves the function.
  ReplayScopeGuard(UndoReplayHost& host, uint64_t maximum) : host_(host) { host_.BeginReplay(maximum); }
  ~ReplayScopeGuard() { host_.EndReplay(); }
  ReplayScopeGuard(const ReplayScopeGuard&) = delete;
  ReplayScopeGuard& operator=(const ReplayScopeGuard&) = delete;

 private:
  UndoReplayHost& host_;
};

void ReportSkipped(const ReplayItem& item, const UnreadableEntry& entry, UndoReplayHost& host) {
  host.WriteLogLine(Text(kIndent) + u"<Skipped> undo element " + IntToText(static_cast<int64_t>(item.entry)) +
                    u" (" + entry.kind + u"): " + entry.reason + u" </Skipped>");
}

}  // namespace

int ReplayUndoElements(const ReplaySelection& selection, bool cancelStops, UndoReplayHost& host) {
  ReplayScopeGuard guard(host, selection.totalWeight);
  // Reverse iterators: the last item of the selection is undone first.
  for (auto item = selection.items.rbegin(); item != selection.items.rend(); ++item) {
    if (const auto* unreadable = std::get_if<UnreadableEntry>(&item->content)) {
      ReportSkipped(*item, *unreadable, host);
      continue;
    }
    const UndoElement& element = std::get<UndoElement>(item->content);
    const Text kind(UndoKindName(element.action));
    host.WriteLogLine(Text(kIndent) + u"<" + kind + u">");
    host.WriteLogLine(Text(kIndent) + u"< " + EncodeCommaText(UndoDataItems(element.action)) + u" >");
    const UndoStepResult step = host.Undo(element, item->runCompleted);
    const Text closing = Text(kIndent) + u"</" + kind + u">";
    // On abort the closing tag is still written so the log stays balanced, but progress is not
    // advanced for this element.
    if (step.outcome == UndoOutcome::Abort) {
      host.WriteLogLine(closing);
      return 0;
    }
    // An empty progressText from the step falls back to the element's own text.
    const Text text = step.progressText.empty() ? UndoProgressText(element.action) : step.progressText;
    const bool goOn = host.NativeProgress(text, element.weight);
    host.WriteLogLine(closing);
    // The closing tag is written before this check, so a cancelled replay also leaves a balanced
    // log.
    if (!goOn && cancelStops) return 0;
  }
  return 1;
}

}  // namespace quorvex

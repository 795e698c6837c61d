// The per-line prologue: what the runner refreshes before every line, and
// the pending skips and include transitions that decide which line runs.
// Values are compared with what was last applied, so an unchanged value
// costs one read of the store.
#include "engine/runner.h"
#include "engine/runner_services.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

constexpr uint64_t kMessagePumpMilliseconds = 315;

bool SameDate(const ClockReading& left, const ClockReading& right) {
  return left.year == right.year && left.month == right.month && left.day == right.day;
}

bool SameTime(const ClockReading& left, const ClockReading& right) {
  return left.hour == right.hour && left.minute == right.minute && left.second == right.second;
}

}  // namespace

void ScriptRunner::RunLinePrologue() {
  const uint64_t tick = host_.TickCount();
  if (tick - lastPump_ >= kMessagePumpMilliseconds) {
    host_.PumpMessages();
    lastPump_ = tick;
  }

  ReadVariable(u"LOGGED", scratch_);
  if (scratch_ != logPath_) {
    logPath_ = scratch_;
    host_.SetLogPath(logPath_);
  }
  ReadVariable(u"SILENT", scratch_);
  engine_.silent = IsTrue(scratch_);
  ReadVariable(u"ZARPLOGO", scratch_);
  const bool logo = EqualsIgnoreCase(scratch_, u"TRUE");
  ReadVariable(u"TITLE", scratch_);
  if (scratch_ != title_ || logo != logo_) {
    title_ = scratch_;
    logo_ = logo;
    host_.RefreshCaption(title_, logo_);
  }

  ReadVariable(u"OVERRIDECACHE", scratch_);
  if (!scratch_.empty() && scratch_ != lastCacheOverride_) ApplyCacheOverride(scratch_);

  if (tick != lastClockTick_ || dateText_.empty()) {
    lastClockTick_ = tick;
    RefreshClockTexts();
  }
  RestoreVariable(u"DATE", dateText_);
  RestoreVariable(u"TIME", timeText_);

  ReadVariable(u"LANGUAGE", scratch_);
  if (!scratch_.empty() && scratch_ != lastLanguage_) {
    LanguageSteps* language = engine_.services.Find<LanguageSteps>();
    lastLanguage_ = language != nullptr ? language->LoadLanguage(scratch_) : scratch_;
    SetVariable(u"LANGUAGE", lastLanguage_, u"Initialization");
  }

  if (auto* cache = engine_.services.Find<EngineCacheSteps>()) cache->RefreshCachePaths();
}

void ScriptRunner::BootStrap() {
  if (auto* cache = engine_.services.Find<EngineCacheSteps>()) {
    cache->BootStrap(image_);
  } else {
    RunFirstRunBootStrap(image_);
  }
}

void ScriptRunner::ReadVariable(TextView name, Text& into) {
  if (!Variables().TryGetItem(name, into)) into.clear();
}

// Gives the variable its value again unless it still holds it, which costs
// one read on almost every line.
void ScriptRunner::RestoreVariable(TextView name, const Text& value) {
  if (Variables().TryGetItem(name, scratch_) && scratch_ == value) return;
  SetVariable(name, value, u"Initialization");
}

void ScriptRunner::ApplyCacheOverride(const Text& requested) {
  Text folder = requested;
  if (folder.back() != u'\\') folder += u'\\';
  EngineCacheSteps* cache = engine_.services.Find<EngineCacheSteps>();
  if (cache == nullptr || !cache->OverrideEngineCache(folder)) {
    // Also when the command line set it in a silent run (which protects
    // it): a location that cannot hold the cache must not be used.
    Variables().SetItem(u"OVERRIDECACHE", u"");
    lastCacheOverride_.clear();
    return;
  }
  AssignVariable(u"OVERRIDECACHE", folder, kOriginInjectOverride);
  BootStrap();
  lastCacheOverride_ = folder;
}

// DATE and TIME are set before every line. The clock is read again only
// when the tick count has moved, and its texts formatted again only when
// the reading has changed.
void ScriptRunner::RefreshClockTexts() {
  const ClockReading now = host_.Now();
  if (dateText_.empty() || !SameDate(now, clock_)) dateText_ = host_.FormatDate(now);
  if (timeText_.empty() || !SameTime(now, clock_)) timeText_ = host_.FormatTime(now);
  clock_ = now;
}

void ScriptRunner::MirrorCancelState() {
  ReadVariable(u"ZARP_IsCancelled", scratch_);
  AssignVariable(u"ABORT", BoolText(IsTrue(scratch_)), u"Cancel State");
}

void ScriptRunner::ForwardProgress() {
  WizardSteps* wizard = engine_.services.Find<WizardSteps>();
  if (wizard == nullptr || !wizard->ProgressPageUp()) return;
  ReadVariable(u"PROGRESS", scratch_);
  int32_t value = 0;
  if (!ParseInt32(scratch_, value)) value = 0;
  value = value < 0 ? 0 : (value > 100 ? 100 : value);
  ReadVariable(u"PROGRESSTEXT", scratch_);
  if (scratch_ != progressText_ || value != progressValue_) {
    progressText_ = scratch_;
    progressValue_ = value;
    wizard->ShowProgress(progressText_, progressValue_);
  }
}

void ScriptRunner::ApplyPendingSkips() {
  if (state_.block.skipToElse) SkipConditional(true);
  if (state_.block.skipToEnd) SkipConditional(false);
}

// Entering an include script saves the block state; returning to the caller
// restores the most recent one.
void ScriptRunner::TransitIncludeLevel() {
  const size_t next = state_.programCounter;
  if (next >= lines_.size()) return;
  const int32_t depth = lines_[next].includeDepth;
  if (depth > state_.includeDepth) {
    state_.includeSaveStack.push_back(state_.block);
  } else if (depth < state_.includeDepth && !state_.includeSaveStack.empty()) {
    state_.block = std::move(state_.includeSaveStack.back());
    state_.includeSaveStack.pop_back();
  }
  if (depth != state_.includeDepth) {
    state_.includeDepth = depth;
    state_.returnVariable = IncludeInfoOf(image_, next).returnVariable;
  }
}

}  // namespace quorvex

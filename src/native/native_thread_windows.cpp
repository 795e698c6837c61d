/*
 * Runs the native engine's jobs on a worker thread: recording one action, running the planned
 * actions of a delayed install, or replaying the native log for uninstall, rollback and recovery.
 * Every action and undo step runs inside a BitnessFrame, which sets the record's bitness, registry
 * view and redirection and restores them on exit. RunGuarded turns exceptions into runResult_ -1
 * with an error text. The executors call back into the thread for progress, the error and
 * overwrite processors, undo logging and execution-log lines. Questions to the user are asked
 * inside Synchronize.
 */
#include "native/native_thread_windows.h"

#include <windows.h>

#include <exception>

#include "commands/file_version_windows.h"
#include "engine/execution_log.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "engine/windows/clock_windows.h"
#include "engine/workers/progress_report.h"
#include "native/native_progress.h"
#include "platform/registry_view.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// Eight spaces put each action's lines one level inside the six-space job lines.
constexpr TextView kIndent = u"        ";
constexpr TextView kGeneralFailure = u"General setup failure";
constexpr TextView kErrorOrigin = u"Native Error Processor";
constexpr TextView kOverwriteOrigin = u"Native Overwrite Processor";

// An action the engine has no executor for: the run fails with this text
// rather than passing over a change it never made.
class MissingExecutor : public std::exception {
 public:
  explicit MissingExecutor(Text message) : message_(std::move(message)) {}
  const Text& Message() const { return message_; }
  // what() returns a fixed text; RunGuarded reads the real message through Message.
  const char* what() const noexcept override { return "no executor"; }

 private:
  Text message_;
};

// The bitness frame of one action or undo element: the record's mode, its
// registry view and its file-system redirection, all put back on every
// way out.
class BitnessFrame {
 public:
  // Members are built in declaration order, so the new mode is in the view before registry_ and
  // redirection_ are constructed. innermost is the thread's redirection_ pointer, which
  // MachinePath reads; each frame points it at its own redirection and restores the outer one, so
  // nested frames stack.
  BitnessFrame(BitnessView& view, BitnessMode mode, const DisableFsRedirection*& innermost)
      : view_(view), savedMode_(SetMode(view, mode)), registry_(view), redirection_(view, true),
        innermost_(innermost), outer_(innermost) {
    innermost_ = &redirection_;
  }
  ~BitnessFrame() {
    // The members are destroyed after this body runs, so the redirection and registry view are
    // undone after the mode has been put back.
    innermost_ = outer_;
    view_.mode = savedMode_;
  }
  BitnessFrame(const BitnessFrame&) = delete;
  BitnessFrame& operator=(const BitnessFrame&) = delete;

 private:
  static BitnessMode SetMode(BitnessView& view, BitnessMode mode) {
    const BitnessMode saved = view.mode;
    view.mode = mode;
    return saved;
  }
  BitnessView& view_;
  BitnessMode savedMode_;
  SelectRegistryView registry_;
  DisableFsRedirection redirection_;
  const DisableFsRedirection*& innermost_;
  const DisableFsRedirection* outer_;
};

// Anything whose attributes can be read counts as existing, directories included.
bool Exists(const Text& path) { return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES; }

FileFacts FactsOf(const Text& path) {
  FileFacts facts;
  const VersionQuadruple version = FileVersionQuadruple(path);
  facts.version = version;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  FILETIME local{};
  SYSTEMTIME time{};
  if (GetFileAttributesExW(Wide(path), GetFileExInfoStandard, &data) &&
      FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) && FileTimeToSystemTime(&local, &time)) {
    // modified keeps the raw UTC FILETIME in 100-nanosecond units, which compares in time order;
    // only the shown text uses local time. If any of the three calls fails, both fields stay
    // unset.
    facts.modified = (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
    const ClockReading clock{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
    facts.dateText = FormatUserShortDate(clock) + u" " + FormatUserTime(clock);
  }
  return facts;
}

}  // namespace

TNativeThread::TNativeThread(NativeThreadSetup setup)
    : setup_(std::move(setup)), engine_(*setup_.engine), log_(*setup_.log), state_(*setup_.state) {}

void TNativeThread::Execute() {
  // Both flags are reset so that each Execute starts afresh; only RunDelayedInstall sets delayed_.
  delayed_ = false;
  byteProgress_ = false;
  switch (setup_.job) {
    case NativeJob::Record: RunRecord(); break;
    case NativeJob::DelayedInstall: RunDelayedInstall(); break;
    case NativeJob::Uninstall:
    case NativeJob::Rollback:
    case NativeJob::Recover: RunReplay(setup_.job); break;
  }
}

void TNativeThread::RunRecord() {
  WriteLogLine(u"      <NATIVE INSTALL>");
  RunGuarded([&] {
    // A false from the executor means the action ended the run, and runResult_ 0 marks that; an
    // exception gives -1 through RunGuarded instead.
    if (!ExecuteAction(setup_.record.command, setup_.record.Fields(), setup_.record.bitness)) runResult_ = 0;
  });
  WriteLogLine(u"      </NATIVE INSTALL>");
}

void TNativeThread::RunDelayedInstall() {
  delayed_ = true;
  WriteLogLine(u"      <NATIVE DELAYEDINSTALL>");
  const BitnessMode savedBitness = engine_.bitnessView.mode;
  const uint64_t savedMaximum = state_.progressMaximum;
  // The bar's maximum is the weight of the whole plan. It and the bitness mode are restored
  // afterwards, even when RunGuarded caught an exception.
  state_.progressMaximum = ActionPlan().PlannedWeight();
  bool closing = true;
  RunGuarded([&] {
    for (const ActionRecord& record : ActionPlan().Records()) {
      if (!ExecuteAction(record.command, record.Fields(), record.bitness)) {
        runResult_ = 0;
        closing = false;  // an aborted run ends without its closing line
        break;
      }
    }
  });
  if (closing) WriteLogLine(u"      </NATIVE DELAYEDINSTALL>");
  engine_.bitnessView.mode = savedBitness;
  state_.progressMaximum = savedMaximum;
}

void TNativeThread::RunReplay(NativeJob job) {
  const bool uninstall = job == NativeJob::Uninstall;
  // Example: Rollback gives "ROLLBACK", the CurrentRun scope and rollingBack_ true, so the bar
  // counts down.
  const Text name = uninstall ? u"UNINSTALL" : job == NativeJob::Rollback ? u"ROLLBACK" : u"RECOVER";
  const ReplayScope scope = uninstall                     ? ReplayScope::Everything
                            : job == NativeJob::Rollback ? ReplayScope::CurrentRun
                                                          : ReplayScope::InterruptedRuns;
  rollingBack_ = !uninstall;
  WriteLogLine(u"      <NATIVE " + name + u">");
  // runResult_ takes the log's result unless an exception ends the replay first and RunGuarded
  // sets it to -1.
  RunGuarded([&] { runResult_ = log_.ProcessNativeLog(scope, *this); });
  WriteLogLine(u"      </NATIVE " + name + u">");
  // A rollback always reports success: what it could not take back is in
  // the execution log.
  if (!uninstall) {
    runResult_ = 1;
    errorText_.clear();
  }
}

// MissingExecutor keeps its own message; every other exception becomes the general failure text.
bool TNativeThread::RunGuarded(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const MissingExecutor& missing) {
    errorText_ = missing.Message();
  } catch (...) {
    errorText_ = kGeneralFailure;
  }
  runResult_ = -1;
  return false;
}

bool TNativeThread::ExecuteAction(TextView command, const std::vector<Text>& fields, BitnessMode bitness) {
  // The opening tag is written before the lookup, so a missing executor still shows which command
  // failed. The closing tag is written only when the executor goes on, so an aborted action leaves
  // its tag open.
  WriteLogLine(Text(kIndent) + u"<" + Text(command) + u">");
  const ActionExecutor* executor = setup_.executors.findAction ? setup_.executors.findAction(command) : nullptr;
  if (executor == nullptr) {
    const Text message = u"No installation step is built for \"" + Text(command) + u"\" in this engine";
    WriteLogLine(Text(kIndent) + u"< " + message + u" >");
    throw MissingExecutor(message);
  }
  bool goOn = false;
  {
    // The frame covers only the executor call: the closing line, and the unwinding of any
    // exception, happen after the bitness has been restored.
    BitnessFrame frame(engine_.bitnessView, bitness, redirection_);
    goOn = (*executor)(*this, fields);
  }
  if (goOn) WriteLogLine(Text(kIndent) + u"</" + Text(command) + u">");
  return goOn;
}

bool TNativeThread::ExecuteNested(TextView command, const std::vector<Text>& fields) {
  // A nested command takes Bitness() instead of a record's bitness and gets its own frame and tags
  // inside its caller's.
  return ExecuteAction(command, fields, Bitness());
}

// ---- Progress ---------------------------------------------------------

bool TNativeThread::NativeProgress(TextView text, uint64_t units) {
  // Only this thread writes NATIVE_PROGRESS while it runs (the script
  // thread waits), so reading and storing it back is one step.
  const uint64_t progress = AddNativeProgress(Variables().GetItem(u"NATIVE_PROGRESS"), units);
  Variables().SetItem(u"NATIVE_PROGRESS", IntToText(static_cast<int64_t>(progress)));
  const uint64_t maximum = state_.progressMaximum;
  // While rolling back, the bar shows the maximum minus progress, so it runs from full to empty.
  // The return value tells the executor to stop once the thread is terminated.
  ReportProgress(text, 1, ClampToProgressRange(maximum), ShownProgressPosition(maximum, progress, rollingBack_));
  return !Terminated();
}

void TNativeThread::BackUpProgress() {
  // Backup and restore copy the text as it is, so an unset or non-numeric value comes back
  // unchanged.
  Variables().SetItem(u"NATIVE_PROGRESS_BACKUP", Variables().GetItem(u"NATIVE_PROGRESS"));
}

void TNativeThread::RestoreProgressBackup() {
  Variables().SetItem(u"NATIVE_PROGRESS", Variables().GetItem(u"NATIVE_PROGRESS_BACKUP"));
}

// ---- Error and overwrite processors -------------------------------------

PromptButton TNativeThread::Ask(const std::function<PromptButton()>& ask) {
  PromptButton answer = PromptButton::Cancel;  // a thread given up asks nobody
  // answer is read only after Synchronize returns, once the lambda has run.
  Synchronize([&] { answer = ask(); });
  return answer;
}

ErrorAnswer TNativeThread::NativeErrorProcessor(TextView message, uint32_t errorCode) {
  // Error code 0 means no error: nothing is logged and the step carries on.
  if (errorCode == 0) return ErrorAnswer::Continue;
  WriteLogLine(u"        <NATIVE ERROR>");
  WriteLogLine(u"          < " + Text(message) + u" >");
  WriteLogLine(u"        </NATIVE ERROR>");
  // A NATIVE_ERROR policy answers without a prompt; ABORT also marks the setup cancelled.
  switch (ErrorPolicyOf(GetVariable(u"NATIVE_ERROR"))) {
    case ErrorPolicy::Retry: return ErrorAnswer::Retry;
    case ErrorPolicy::Ignore: return ErrorAnswer::Continue;
    case ErrorPolicy::Abort:
      AssignVariable(u"ZARP_IsCancelled", u"TRUE", kErrorOrigin);
      return ErrorAnswer::Abort;
    case ErrorPolicy::Ask: break;
  }
  // When there is no one to ask, because the setup is silent or ABORTEDONERROR is true, the run
  // continues past the error.
  if (engine_.silent || IsTrue(GetVariable(u"ABORTEDONERROR"))) return ErrorAnswer::Continue;
  const Text text = ErrorPromptText(message);
  // Example: No to All returns Continue and stores IGNORE, so later errors continue without
  // asking.
  const ErrorPromptOutcome outcome = ErrorPromptAnswer(Ask([&] { return setup_.prompts->AskError(text); }));
  if (!outcome.newErrorSetting.empty()) AssignVariable(u"NATIVE_ERROR", outcome.newErrorSetting, kErrorOrigin);
  if (outcome.cancelsSetup) AssignVariable(u"ZARP_IsCancelled", u"TRUE", kErrorOrigin);
  return outcome.answer;
}

OverwriteAnswer TNativeThread::NativeOverwriteProcessor(TextView source, TextView target) {
  const Text targetPath = MachinePath(target);
  // A missing target needs no decision and is copied.
  if (!Exists(targetPath)) return OverwriteAnswer::Copy;
  // MachinePath applies the current frame's redirection to both paths before they are read; the
  // prompt shows the target as it was given.
  const SourceNewerResult facts = CompareSourceWithTarget(FactsOf(MachinePath(source)), FactsOf(targetPath));
  const OverwriteDecision decision = DecideOverwrite(GetVariable(u"NATIVE_OVERWRITE"),
                                                     IsTrue(GetVariable(u"NATIVE_OVERWRITE_OLDER")), facts.newer);
  if (decision == OverwriteDecision::Copy) return OverwriteAnswer::Copy;
  if (decision == OverwriteDecision::Skip) return OverwriteAnswer::Skip;
  // Asking is the user's part: a silent setup keeps what is installed.
  if (engine_.silent) return OverwriteAnswer::Skip;
  const Text text = OverwritePromptText(target, facts);
  const OverwritePromptOutcome outcome =
      OverwritePromptAnswer(Ask([&] { return setup_.prompts->AskOverwrite(text); }));
  // An empty setting leaves NATIVE_OVERWRITE as it is; only the "to All" buttons change it.
  if (!outcome.newOverwriteSetting.empty()) {
    AssignVariable(u"NATIVE_OVERWRITE", outcome.newOverwriteSetting, kOverwriteOrigin);
  }
  if (outcome.cancelsSetup) AssignVariable(u"ZARP_IsCancelled", u"TRUE", kErrorOrigin);
  return outcome.answer;
}

Text TNativeThread::MachinePath(TextView path) const {
  // Outside any frame, no redirection applies and the path is returned unchanged.
  return redirection_ != nullptr ? redirection_->Path(path) : Text(path);
}

// ---- Undo log -----------------------------------------------------------

bool TNativeThread::LogUndo(UndoAction action) {
  // Each element records the bitness in force when it is logged, and Undo later restores that
  // bitness through a BitnessFrame.
  return log_.LogBeforeChange(MakeUndoElement(std::move(action), Bitness()));
}

void TNativeThread::UnlogLast() { log_.UnlogLast(); }

bool TNativeThread::LogUndoBatch(const std::vector<UndoAction>& actions) {
  std::vector<UndoElement> elements;
  elements.reserve(actions.size());
  // Every element of a batch takes the same current bitness and is written by a single
  // LogBeforeChanges call.
  for (const UndoAction& action : actions) elements.push_back(MakeUndoElement(action, Bitness()));
  return log_.LogBeforeChanges(elements);
}

bool TNativeThread::UnlogLastDurably(size_t count) { return log_.UnlogLastDurably(count); }

void TNativeThread::WriteLogLine(TextView line) { ExecutionLog().WriteLogLine(line); }

// ---- Replay -------------------------------------------------------------

void TNativeThread::BeginReplay(uint64_t progressMaximum) {
  // Saves NATIVE_PROGRESS, the bitness mode and the bar maximum for EndReplay; the replay then
  // counts up from 0 against its own maximum.
  replaySaved_ = SavedReplayState{Variables().GetItem(u"NATIVE_PROGRESS"), engine_.bitnessView.mode,
                                  state_.progressMaximum};
  Variables().SetItem(u"NATIVE_PROGRESS", u"0");
  state_.progressMaximum = progressMaximum;
}

void TNativeThread::EndReplay() {
  // Without an earlier BeginReplay, or on a second call, nothing is restored.
  if (!replaySaved_) return;
  Variables().SetItem(u"NATIVE_PROGRESS", replaySaved_->progress);
  engine_.bitnessView.mode = replaySaved_->bitness;
  state_.progressMaximum = replaySaved_->progressMaximum;
  replaySaved_.reset();
}

UndoStepResult TNativeThread::Undo(const UndoElement& element, bool runCompleted) {
  // With no undo executor, the element is reported as Failed instead of throwing, so the replay
  // can go on.
  if (!setup_.executors.undo) {
    WriteLogLine(Text(kIndent) + u"< No undo step is built in this engine >");
    return UndoStepResult{UndoOutcome::Failed, {}};
  }
  // The executor runs with the element's recorded bitness and redirection, and runCompleted is
  // passed through to it.
  BitnessFrame frame(engine_.bitnessView, element.bitness, redirection_);
  return setup_.executors.undo(*this, element, runCompleted);
}

}  // namespace quorvex

// An ExecutorHost for tests: it keeps the undo elements in a vector, records
// progress calls, log lines and prompts, and answers NativeErrorProcessor and
// NativeOverwriteProcessor from scripted tables. The executors it hosts
// work on the real machine; only the native thread's side is played here.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "engine/command_context.h"
#include "native/action_executor.h"
#include "platform/text.h"

namespace quorvex::testing {

// One entry per NativeProgress call, in call order; ProgressUnits sums the units over all entries.
struct ProgressCall {
  Text text;
  uint64_t units = 0;
};

// Recorded only for prompts with a nonzero error code; code zero never reaches the list.
struct ErrorPrompt {
  Text message;
  uint32_t code = 0;
};

// A scripted answer; before is run first (for example to clear the cause of
// the failure before a Retry).
struct ScriptedError {
  // An entry scripted without an answer lets the executor carry on.
  ErrorAnswer answer = ErrorAnswer::Continue;
  std::function<void()> before;
};

// Each scripted answer is taken from the front of its queue, one per prompt, so tests list answers
// in the order the executor will ask.
class RecordingExecutorHost : public ExecutorHost {
 public:
  using NestedRunner = std::function<bool(ExecutorHost&, TextView, const std::vector<Text>&)>;

  explicit RecordingExecutorHost(BitnessMode bitness = BitnessMode::X64) : bitness_(bitness) {}

  // ---- scripting ----
  void ScriptErrors(std::vector<ScriptedError> answers) { errorAnswers_.assign(answers.begin(), answers.end()); }
  // Replaces any answers still queued; once the queue runs dry, every further prompt is answered
  // Copy.
  void ScriptOverwrites(std::vector<OverwriteAnswer> answers) {
    overwriteAnswers_.assign(answers.begin(), answers.end());
  }
  // NativeProgress answers false (told to stop) from the n-th call on (1-based).
  void StopAtProgressCall(size_t n) { stopAtCall_ = n; }
  // When set, LogUndo and LogUndoBatch both answer false and leave undo untouched.
  void RefuseUndoLog(bool refuse) { refuseUndoLog_ = refuse; }
  void SetNestedRunner(NestedRunner runner) { nestedRunner_ = std::move(runner); }
  void SetBitness(BitnessMode bitness) { bitness_ = bitness; }
  void SetRevisionCacheFolder(Text folder) { revisionCacheFolder_ = std::move(folder); }
  void SetSourceFolder(Text folder) { sourceFolder_ = std::move(folder); }
  // CountsCopiedBytes reports true if this flag or byteProgress is set.
  void SetCountsCopiedBytes(bool counts) { countsCopiedBytes_ = counts; }

  // ---- what happened ----
  std::vector<UndoElement> undo;
  std::vector<ProgressCall> progress;
  std::vector<Text> logLines;
  std::vector<ErrorPrompt> errorPrompts;
  std::vector<std::pair<Text, Text>> overwritePrompts;
  std::vector<std::pair<Text, std::vector<Text>>> nested;
  bool rebootNeeded = false;
  bool byteProgress = false;
  int progressBackups = 0;
  int progressRestores = 0;

  // Total of all recorded units; for example, calls with 10, 0 and 5 units give 15.
  uint64_t ProgressUnits() const {
    uint64_t total = 0;
    for (const ProgressCall& call : progress) total += call.units;
    return total;
  }
  // Exact whole-line match; a partial line does not count.
  bool Logged(TextView line) const {
    for (const Text& logged : logLines) {
      if (logged == line) return true;
    }
    return false;
  }

  // ---- ExecutorHost ----
  EngineState& Engine() override { return engine_; }
  BitnessMode Bitness() const override { return bitness_; }
  bool NativeProgress(TextView text, uint64_t units) override {
    progress.push_back(ProgressCall{Text(text), units});
    // With StopAtProgressCall(3), calls 1 and 2 see sizes 1 and 2 and answer true; call 3 and
    // later answer false; zero never stops.
    return stopAtCall_ == 0 || progress.size() < stopAtCall_;
  }
  bool CountsCopiedBytes() const override { return countsCopiedBytes_ || byteProgress; }
  void SetByteProgress(bool on) override { byteProgress = on; }
  void BackUpProgress() override { ++progressBackups; }
  void RestoreProgressBackup() override { ++progressRestores; }
  ErrorAnswer NativeErrorProcessor(TextView message, uint32_t errorCode) override {
    // Code zero counts as no error: Continue is answered without recording a prompt or consuming a
    // scripted answer.
    if (errorCode == 0) return ErrorAnswer::Continue;
    errorPrompts.push_back(ErrorPrompt{Text(message), errorCode});
    if (errorAnswers_.empty()) {
      // An unscripted prompt fails the test and aborts, so the executor stops instead of looping
      // on a Retry.
      ADD_FAILURE() << "unexpected error prompt, code " << errorCode;
      return ErrorAnswer::Abort;
    }
    // The entry leaves the queue before its before hook runs, and the hook runs before the answer
    // is returned.
    ScriptedError scripted = std::move(errorAnswers_.front());
    errorAnswers_.pop_front();
    if (scripted.before) scripted.before();
    return scripted.answer;
  }
  OverwriteAnswer NativeOverwriteProcessor(TextView source, TextView target) override {
    // The prompt is recorded even when no answer is scripted.
    overwritePrompts.emplace_back(Text(source), Text(target));
    if (overwriteAnswers_.empty()) return OverwriteAnswer::Copy;
    const OverwriteAnswer answer = overwriteAnswers_.front();
    overwriteAnswers_.pop_front();
    return answer;
  }
  bool LogUndo(UndoAction action) override {
    if (refuseUndoLog_) return false;
    // Uses the bitness at logging time, so SetBitness only affects elements logged after it.
    undo.push_back(MakeUndoElement(std::move(action), bitness_));
    return true;
  }
  void UnlogLast() override {
    // Popping from an empty log would be undefined, so the test is failed and nothing changes.
    if (undo.empty()) {
      ADD_FAILURE() << "UnlogLast with nothing logged";
      return;
    }
    undo.pop_back();
  }
  bool LogUndoBatch(const std::vector<UndoAction>& actions) override {
    if (refuseUndoLog_) return false;
    // All actions are appended in order with no partial refusal.
    for (const UndoAction& action : actions) undo.push_back(MakeUndoElement(action, bitness_));
    return true;
  }
  bool UnlogLastDurably(size_t count) override {
    // Each step goes through UnlogLast, so asking for more than are logged fails the test once per
    // missing element; it still answers true.
    for (size_t i = 0; i < count; ++i) UnlogLast();
    return true;
  }
  void WriteLogLine(TextView line) override { logLines.emplace_back(line); }
  bool ExecuteNested(TextView command, const std::vector<Text>& fields) override {
    // Recorded before the runner check, so nested keeps even the calls that fail.
    nested.emplace_back(Text(command), fields);
    if (!nestedRunner_) {
      ADD_FAILURE() << "nested action without a runner";
      return false;
    }
    // The runner receives this host, so nested undo, progress and log lines land in the same
    // vectors.
    return nestedRunner_(*this, command, fields);
  }
  void SetRebootNeeded() override { rebootNeeded = true; }
  Text RevisionCacheFolder() override { return revisionCacheFolder_; }
  Text SourceFolder() override { return sourceFolder_; }

 private:
  EngineState engine_;
  BitnessMode bitness_;
  std::deque<ScriptedError> errorAnswers_;
  std::deque<OverwriteAnswer> overwriteAnswers_;
  // Zero means NativeProgress never asks to stop.
  size_t stopAtCall_ = 0;
  bool refuseUndoLog_ = false;
  bool countsCopiedBytes_ = false;
  NestedRunner nestedRunner_;
  Text revisionCacheFolder_;
  Text sourceFolder_;
};

}  // namespace quorvex::testing

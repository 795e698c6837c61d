/*
 * Coordinates the asking page and waiting workers under one mutex: a nesting count tracks open
 * questions, and a round counter signals answers.
 */
#include "engine/workers/cancel_question.h"

namespace quorvex {

void CancelQuestion::Open() {
  std::lock_guard guard(lock_);
  // Only the outermost open clears an earlier Yes.
  if (open_++ == 0) pendingCancel_ = false;
}

void CancelQuestion::Close(bool cancelled) {
  {
    std::lock_guard guard(lock_);
    if (open_ == 0) return;
    pendingCancel_ = pendingCancel_ || cancelled;
    if (--open_ > 0) return;
    answerCancelled_ = pendingCancel_;
    ++round_;
  }
  answered_.notify_all();
}

CancelAnswer CancelQuestion::WaitForAnswer() {
  std::unique_lock guard(lock_);
  if (open_ == 0) return CancelAnswer::NotAsked;
  const uint64_t round = round_;
  ++holding_;
  // Waits for the round to change rather than for open_ to reach zero, so a question reopened at
  // once cannot strand this worker.
  answered_.wait(guard, [&] { return round_ != round; });
  --holding_;
  return answerCancelled_ ? CancelAnswer::Cancel : CancelAnswer::GoOn;
}

int CancelQuestion::Holding() const {
  std::lock_guard guard(lock_);
  return holding_;
}

CancelQuestion& ProcessCancelQuestion() {
  static CancelQuestion question;
  return question;
}

}  // namespace quorvex

// The question "Are you sure you want to cancel?" as the workers see it.
// While a page asks it, every worker holds at its next progress report, so
// the work neither runs on nor ends behind the question; when the user
// answers, the workers that held go on, and after a Yes they stop there,
// before changing anything more. A worker that reports while no question is
// up passes at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quorvex {

enum class CancelAnswer { NotAsked, GoOn, Cancel };

class CancelQuestion {
 public:
  // The asking side: Open when the question comes up, Close with the answer
  // when it goes (CancelQuestionScope does both). Questions may nest; the
  // workers go on when the last one closes, with its answer, or Cancel when
  // any of them was answered Yes.
  void Open();
  void Close(bool cancelled);

  // The worker side: NotAsked when no question is up, otherwise waits until
  // it is answered and returns the answer.
  CancelAnswer WaitForAnswer();

  // Workers holding now, so a caller can see the hold take effect.
  int Holding() const;

 private:
  mutable std::mutex lock_;
  std::condition_variable answered_;
  int open_ = 0;
  bool pendingCancel_ = false;    // an open question was answered Yes
  bool answerCancelled_ = false;  // the answer of the last question closed
  uint64_t round_ = 0;  // questions answered so far
  int holding_ = 0;
};

// The process's one question, shared by the pages and every worker.
CancelQuestion& ProcessCancelQuestion();

// Opens the question for its lifetime; closes it with the answer given to
// Answer, or "go on" on any other way out.
class CancelQuestionScope {
 public:
  explicit CancelQuestionScope(CancelQuestion& question = ProcessCancelQuestion()) : question_(question) {
    question_.Open();
  }
  ~CancelQuestionScope() { question_.Close(cancelled_); }
  CancelQuestionScope(const CancelQuestionScope&) = delete;
  CancelQuestionScope& operator=(const CancelQuestionScope&) = delete;

  void Answer(bool cancelled) { cancelled_ = cancelled; }

 private:
  CancelQuestion& question_;
  bool cancelled_ = false;
};

}  // namespace quorvex

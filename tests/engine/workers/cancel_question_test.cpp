// The cancel question as workers meet it, with real threads: a worker that
// reports while the question is up holds until it is answered and learns
// the answer; nested questions release it only when the last one closes.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "engine/workers/cancel_question.h"

namespace quorvex {
namespace {

// A worker thread reporting once, started while a question is up; returns
// once it holds.
class HoldingWorker {
 public:
  explicit HoldingWorker(CancelQuestion& question) : question_(question) {
    thread_ = std::thread([this] { answer_ = question_.WaitForAnswer(); });
    while (question_.Holding() == 0) std::this_thread::yield();
  }
  std::optional<CancelAnswer> Answer() {
    thread_.join();
    return answer_;
  }

 private:
  CancelQuestion& question_;
  std::optional<CancelAnswer> answer_;
  std::thread thread_;
};

TEST(CancelQuestion, AWorkerHoldsUntilTheQuestionIsAnsweredAndLearnsTheAnswer) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    CancelQuestion question;
    EXPECT_EQ(question.WaitForAnswer(), CancelAnswer::NotAsked);
    std::optional<HoldingWorker> worker;
    {
      CancelQuestionScope asking(question);
      worker.emplace(question);
      if (yes) asking.Answer(true);
    }
    EXPECT_EQ(worker->Answer(), yes ? CancelAnswer::Cancel : CancelAnswer::GoOn);
    // Once answered, reports pass again.
    EXPECT_EQ(question.WaitForAnswer(), CancelAnswer::NotAsked);
  }
}

TEST(CancelQuestion, NestedQuestionsReleaseTheWorkerOnlyWhenTheLastCloses) {
  CancelQuestion question;
  std::optional<HoldingWorker> worker;
  {
    CancelQuestionScope outer(question);
    {
      CancelQuestionScope inner(question);
      worker.emplace(question);
      inner.Answer(true);
    }
    EXPECT_EQ(question.Holding(), 1);
  }
  EXPECT_EQ(worker->Answer(), CancelAnswer::Cancel);
  EXPECT_EQ(question.Holding(), 0);
}

}  // namespace
}  // namespace quorvex

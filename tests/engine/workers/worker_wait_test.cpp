// Worker threads and the wait for them, with real threads: completion
// through a synchronised call, a cooperative stop on cancel, a worker that
// keeps reporting after a cancel, and the watchdog abandoning one that went
// silent, which then runs on without reaching the command.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "engine/runner_state.h"
#include "engine/variables.h"
#include "engine/workers/waiting_command.h"
#include "engine/workers/waiting_display.h"
#include "engine/workers/worker_wait.h"

namespace quorvex {
namespace {

using namespace std::chrono_literals;

// Runs body on the worker thread; records on which thread its synchronised
// completion ran (the worker's result), and sets destroyed, when given, as
// the object goes.
class ScriptedWorker : public WorkerThread {
 public:
  explicit ScriptedWorker(std::function<void(ScriptedWorker&)> body, std::atomic<bool>* destroyed = nullptr)
      : body_(std::move(body)), destroyed_(destroyed) {}
  ~ScriptedWorker() override {
    if (destroyed_ != nullptr) destroyed_->store(true);
  }
  using WorkerThread::Synchronize;

  std::atomic<int> steps{0};
  DWORD synchronizedOn = 0;

 protected:
  void Execute() override {
    body_(*this);
    Synchronize([this] { synchronizedOn = GetCurrentThreadId(); });
  }

 private:
  std::function<void(ScriptedWorker&)> body_;
  std::atomic<bool>* destroyed_;
};

WorkerWaitOptions Waiting(bool processMessages, std::chrono::milliseconds watchdogInterval) {
  WorkerWaitOptions options;
  options.processMessages = processMessages;
  options.watchdogInterval = watchdogInterval;
  return options;
}

// Waits, bounded, until done() holds.
bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Sets ZARP_IsCancelled from another thread once the worker has made
// progress, as the cancel button of a page would.
class CancelAfterProgress {
 public:
  explicit CancelAfterProgress(ScriptedWorker& worker)
      : thread_([&worker] {
          while (worker.steps.load() == 0) std::this_thread::sleep_for(5ms);
          SetVariable(u"ZARP_IsCancelled", u"TRUE", u"Test");
        }) {}
  ~CancelAfterProgress() { thread_.join(); }

 private:
  std::thread thread_;
};

class WorkerWaitTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    ClearAll();
    SetVariable(u"ZARP_IsCancelled", u"FALSE", u"Test");
    Variables().SetItem(u"ZARP_LastDelegateTick", u"0");
  }
  static void ReportStep(ScriptedWorker& worker) {
    worker.ReportProgress(u"step", 0, 100, worker.steps.fetch_add(1) % 100);
  }
};

TEST_F(WorkerWaitTest, CompletesThroughASynchronisedCallOnTheWaitingThread) {
  for (bool messages : {true, false}) {
    const auto worker = MakeWorker<ScriptedWorker>([](ScriptedWorker& self) {
      for (int i = 0; i < 5; ++i) ReportStep(self);
    });
    ASSERT_TRUE(worker->Start());
    const WorkerWaitResult result = WaitForWorker(*worker, Waiting(messages, 300ms));
    EXPECT_TRUE(worker->Done());
    EXPECT_FALSE(result.cancelSeen);
    EXPECT_FALSE(result.abandoned);
    EXPECT_EQ(result.failedWaits, 0);
    EXPECT_EQ(worker->synchronizedOn, GetCurrentThreadId());
    EXPECT_EQ(worker->steps.load(), 5);
    EXPECT_EQ(GetVariable(u"ZARP_thProgressText"), u"step");
    EXPECT_EQ(WaitForSingleObject(worker->Handle(), 0), WAIT_OBJECT_0) << "joined when the wait returns";
  }
  // Its thread could not keep a worker on the stack alive.
  ScriptedWorker onStack([](ScriptedWorker&) {});
  EXPECT_FALSE(onStack.Start());
}

TEST_F(WorkerWaitTest, AnExceptionInTheWorkerBecomesItsFailure) {
  const auto worker = MakeWorker<ScriptedWorker>([](ScriptedWorker&) { throw std::runtime_error("disk on fire"); });
  ASSERT_TRUE(worker->Start());
  WaitForWorker(*worker, Waiting(false, 300ms));
  EXPECT_TRUE(worker->Done());
  EXPECT_EQ(worker->Failure(), u"disk on fire");
}

TEST_F(WorkerWaitTest, CancelAsksTheWorkerToStop) {
  for (bool messages : {true, false}) {
    Reset();
    const auto worker = MakeWorker<ScriptedWorker>([](ScriptedWorker& self) {
      while (!self.Terminated()) {
        ReportStep(self);
        Sleep(10);
      }
    });
    ASSERT_TRUE(worker->Start());
    CancelAfterProgress cancel(*worker);
    const WorkerWaitResult result = WaitForWorker(*worker, Waiting(messages, 300ms));
    EXPECT_TRUE(result.cancelSeen);
    EXPECT_FALSE(result.abandoned);
    EXPECT_TRUE(worker->Done());
  }
}

TEST_F(WorkerWaitTest, AWorkerThatKeepsReportingAfterACancelMayFinish) {
  // Ignores the stop request and reports for three watchdog periods.
  const auto worker = MakeWorker<ScriptedWorker>([](ScriptedWorker& self) {
    const auto end = std::chrono::steady_clock::now() + 900ms;
    while (std::chrono::steady_clock::now() < end) {
      ReportStep(self);
      Sleep(20);
    }
  });
  ASSERT_TRUE(worker->Start());
  CancelAfterProgress cancel(*worker);
  const WorkerWaitResult result = WaitForWorker(*worker, Waiting(true, 300ms));
  EXPECT_TRUE(result.cancelSeen);
  EXPECT_FALSE(result.abandoned);
  EXPECT_TRUE(worker->Done());
}

TEST_F(WorkerWaitTest, TheWatchdogAbandonsASilentWorkerThatKeepsTakingTheStoreLock) {
  // Ignores the stop request and takes the variable store's lock over and
  // over without reporting; once released it reports and ends with its
  // result, neither of which may reach the waiting side any more.
  std::atomic<bool> release{false};
  std::atomic<bool> destroyed{false};
  std::atomic<int> lockRounds{0};
  auto worker = MakeWorker<ScriptedWorker>(
      [&](ScriptedWorker& self) {
        while (!release.load()) {
          Variables().GetItem(u"ZARP_thProgressText");
          lockRounds.fetch_add(1);
        }
        self.ReportProgress(u"late", 0, 100, 77);
      },
      &destroyed);
  Variables().SetItem(u"ZARP_thProgressText", u"before");
  Variables().SetItem(u"ZARP_thProgress", u"5");
  const int abandonedBefore = AbandonedWorkersRunning();
  ASSERT_TRUE(worker->Start());
  ASSERT_TRUE(WaitUntil([&] { return lockRounds.load() > 0; }));
  SetVariable(u"ZARP_IsCancelled", u"TRUE", u"Test");

  const WorkerWaitResult result = WaitForWorker(*worker, Waiting(false, 300ms));

  EXPECT_TRUE(result.cancelSeen);
  EXPECT_TRUE(result.abandoned);
  EXPECT_TRUE(worker->Abandoned());
  EXPECT_FALSE(worker->Done());
  EXPECT_EQ(AbandonedWorkersRunning(), abandonedBefore + 1);
  // The worker is still at it, and the script thread is not held up by it.
  const int roundsAtAbandonment = lockRounds.load();
  for (int i = 0; i < 200; ++i) {
    SetVariable(u"SCRIPT_GOES_ON", IntToText(i), u"Test");
    ASSERT_EQ(GetVariable(u"SCRIPT_GOES_ON"), IntToText(i));
  }
  EXPECT_TRUE(WaitUntil([&] { return lockRounds.load() > roundsAtAbandonment; })) << "the worker runs on";

  // The command lets go of it: its own thread keeps it alive.
  HANDLE thread = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), worker->Handle(), GetCurrentProcess(), &thread, SYNCHRONIZE,
                              FALSE, 0));
  worker.reset();
  EXPECT_FALSE(destroyed.load());

  release.store(true);
  EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0) << "the released worker finishes";
  CloseHandle(thread);
  EXPECT_TRUE(destroyed.load()) << "freed once its thread is done with it";
  EXPECT_EQ(AbandonedWorkersRunning(), abandonedBefore);
  EXPECT_EQ(GetVariable(u"ZARP_thProgressText"), u"before") << "no progress after abandonment";
  EXPECT_EQ(GetVariable(u"ZARP_thProgress"), u"5");
}

TEST_F(WorkerWaitTest, AWorkerBlockedInASynchronisedCallWhenAbandonedIsReleased) {
  std::atomic<bool> callRan{false};
  std::atomic<bool> returned{false};
  const auto worker = MakeWorker<ScriptedWorker>([&](ScriptedWorker& self) {
    self.Synchronize([&] { callRan.store(true); });
    returned.store(true);
  });
  ASSERT_TRUE(worker->Start());
  ASSERT_TRUE(WaitUntil([&] { return worker->CallPending(); }));
  SetVariable(u"ZARP_IsCancelled", u"TRUE", u"Test");

  // A period of zero gives the worker up as soon as the cancel is seen.
  const WorkerWaitResult result = WaitForWorker(*worker, Waiting(false, 0ms));

  EXPECT_TRUE(result.abandoned);
  EXPECT_EQ(WaitForSingleObject(worker->Handle(), 30000), WAIT_OBJECT_0) << "the worker was released";
  EXPECT_TRUE(returned.load());
  EXPECT_FALSE(callRan.load()) << "its call was dropped";
  EXPECT_EQ(worker->synchronizedOn, 0u) << "and so was its result";
  EXPECT_FALSE(worker->Done());
}

TEST_F(WorkerWaitTest, AFailedWaitSaysWhyAndStillTakesItsStep) {
  const HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(closed, nullptr);
  CloseHandle(closed);
  for (bool messages : {true, false}) {
    QuitRequestKeeper quit;
    const WaitStepResult step = WaitStep(&closed, 1, 10, messages, quit);
    EXPECT_FALSE(step.signalled);
    EXPECT_EQ(step.error, static_cast<DWORD>(ERROR_INVALID_HANDLE)) << (messages ? "with messages" : "silent");
  }
}

TEST_F(WorkerWaitTest, AQuitRequestDuringTheWaitIsKeptForTheLoopAfterIt) {
  const auto worker = MakeWorker<ScriptedWorker>([](ScriptedWorker& self) {
    for (int i = 0; i < 3; ++i) {
      ReportStep(self);
      Sleep(30);
    }
  });
  PostQuitMessage(7);
  ASSERT_TRUE(worker->Start());
  WaitForWorker(*worker, Waiting(true, 300ms));
  EXPECT_TRUE(worker->Done());
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
}

// What the command sees around its wait: the busy flag, the cancel rules,
// the "Setup cancelled" box, the end of the script.
class RecordingDisplay : public WaitingDisplay {
 public:
  void* PageWindow() override { return nullptr; }
  void* ApplicationWindow() override { return nullptr; }
  void ShowSetupCancelled() override { ++cancelledBoxes; }
  int cancelledBoxes = 0;
};

TEST_F(WorkerWaitTest, AWaitingCommandAppliesTheCancelRules) {
  struct Case {
    bool silent;
    TextView abortOnError;
    int boxes;
    bool scriptEnded;
    TextView abortedOnError;
  };
  for (const Case& c : {Case{false, u"FALSE", 1, false, u"TRUE"}, Case{true, u"FALSE", 0, false, u"TRUE"},
                        Case{false, u"TRUE", 1, true, u"FALSE"}}) {
    Reset();
    SetVariable(u"ABORTONERROR", c.abortOnError, u"Test");
    SetVariable(u"ABORTEDONERROR", u"FALSE", u"Test");
    RecordingDisplay display;
    RunnerState runner;
    EngineState engine;
    engine.silent = c.silent;
    engine.services.Provide<WaitingDisplay>(&display);
    engine.runner = &runner;
    engine.watchdogInterval = 300ms;
    ScriptImage image;
    CommandContext context{image, 0, u"Test Command", u"", engine};

    bool busyDuringWork = false;
    const auto worker = MakeWorker<ScriptedWorker>([&](ScriptedWorker& self) {
      busyDuringWork = engine.busy;
      while (!self.Terminated()) {
        ReportStep(self);
        Sleep(10);
      }
    });
    CancelAfterProgress cancel(*worker);
    const WaitingCommandOutcome outcome = RunWorkerAndWait(context, *worker, u"Cancel at Test Time");
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.abandoned);
    EXPECT_TRUE(busyDuringWork);
    EXPECT_FALSE(engine.busy);
    EXPECT_EQ(display.cancelledBoxes, c.boxes);
    EXPECT_EQ(outcome.scriptEnded, c.scriptEnded);
    EXPECT_EQ(runner.endRequested, c.scriptEnded);
    EXPECT_EQ(GetVariable(u"ABORTEDONERROR"), c.abortedOnError);
  }
}

}  // namespace
}  // namespace quorvex

// Worker threads and the wait for them, with real threads: completion
// through a synchronised call, a cooperative stop on cancel, a worker that
// keeps reporting after a cancel, and the watchdog ending one that went
// silent.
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
// completion ran.
class ScriptedWorker : public WorkerThread {
 public:
  explicit ScriptedWorker(std::function<void(ScriptedWorker&)> body) : body_(std::move(body)) {}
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
};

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
    ReportWorkerProgress(u"step", 0, 100, worker.steps.fetch_add(1) % 100);
  }
};

TEST_F(WorkerWaitTest, CompletesThroughASynchronisedCallOnTheWaitingThread) {
  for (bool messages : {true, false}) {
    ScriptedWorker worker([](ScriptedWorker& self) {
      for (int i = 0; i < 5; ++i) ReportStep(self);
    });
    ASSERT_TRUE(worker.Start());
    const WorkerWaitResult result = WaitForWorker(worker, {messages, 300ms});
    EXPECT_TRUE(worker.Done());
    EXPECT_FALSE(result.cancelSeen);
    EXPECT_FALSE(result.forciblyEnded);
    EXPECT_EQ(worker.synchronizedOn, GetCurrentThreadId());
    EXPECT_EQ(worker.steps.load(), 5);
    EXPECT_EQ(GetVariable(u"ZARP_thProgressText"), u"step");
    EXPECT_EQ(WaitForSingleObject(worker.Handle(), 0), WAIT_OBJECT_0) << "joined when the wait returns";
  }
}

TEST_F(WorkerWaitTest, AnExceptionInTheWorkerBecomesItsFailure) {
  ScriptedWorker worker([](ScriptedWorker&) { throw std::runtime_error("disk on fire"); });
  ASSERT_TRUE(worker.Start());
  WaitForWorker(worker, {false, 300ms});
  EXPECT_TRUE(worker.Done());
  EXPECT_EQ(worker.Failure(), u"disk on fire");
}

TEST_F(WorkerWaitTest, CancelAsksTheWorkerToStop) {
  for (bool messages : {true, false}) {
    Reset();
    ScriptedWorker worker([](ScriptedWorker& self) {
      while (!self.Terminated()) {
        ReportStep(self);
        Sleep(10);
      }
    });
    ASSERT_TRUE(worker.Start());
    CancelAfterProgress cancel(worker);
    const WorkerWaitResult result = WaitForWorker(worker, {messages, 300ms});
    EXPECT_TRUE(result.cancelSeen);
    EXPECT_FALSE(result.forciblyEnded);
    EXPECT_TRUE(worker.Done());
  }
}

TEST_F(WorkerWaitTest, AWorkerThatKeepsReportingAfterACancelMayFinish) {
  // Ignores the stop request and reports for three watchdog periods.
  ScriptedWorker worker([](ScriptedWorker& self) {
    const auto end = std::chrono::steady_clock::now() + 900ms;
    while (std::chrono::steady_clock::now() < end) {
      ReportStep(self);
      Sleep(20);
    }
  });
  ASSERT_TRUE(worker.Start());
  CancelAfterProgress cancel(worker);
  const WorkerWaitResult result = WaitForWorker(worker, {true, 300ms});
  EXPECT_TRUE(result.cancelSeen);
  EXPECT_FALSE(result.forciblyEnded);
  EXPECT_TRUE(worker.Done());
}

TEST_F(WorkerWaitTest, TheWatchdogEndsAWorkerThatWentSilent) {
  // Reports once, then blocks where no stop request reaches it.
  const HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ScriptedWorker worker([never](ScriptedWorker& self) {
    ReportStep(self);
    WaitForSingleObject(never, INFINITE);
  });
  ASSERT_TRUE(worker.Start());
  CancelAfterProgress cancel(worker);
  const auto started = std::chrono::steady_clock::now();
  const WorkerWaitResult result = WaitForWorker(worker, {false, 300ms});
  EXPECT_TRUE(result.cancelSeen);
  EXPECT_TRUE(result.forciblyEnded);
  EXPECT_TRUE(worker.ForciblyEnded());
  EXPECT_FALSE(worker.Done());
  EXPECT_EQ(WaitForSingleObject(worker.Handle(), 0), WAIT_OBJECT_0) << "the thread is gone";
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s) << "the wait did not hang";
  CloseHandle(never);
}

TEST_F(WorkerWaitTest, AQuitRequestDuringTheWaitIsKeptForTheLoopAfterIt) {
  ScriptedWorker worker([](ScriptedWorker& self) {
    for (int i = 0; i < 3; ++i) {
      ReportStep(self);
      Sleep(30);
    }
  });
  PostQuitMessage(7);
  ASSERT_TRUE(worker.Start());
  WaitForWorker(worker, {true, 300ms});
  EXPECT_TRUE(worker.Done());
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
    ScriptedWorker worker([&](ScriptedWorker& self) {
      busyDuringWork = engine.busy;
      while (!self.Terminated()) {
        ReportStep(self);
        Sleep(10);
      }
    });
    CancelAfterProgress cancel(worker);
    const WaitingCommandOutcome outcome = RunWorkerAndWait(context, worker, u"Cancel at Test Time");
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.cancelled);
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

// The progress protocol under load: a worker reports progress 10,000 times a
// second (ReportProgress into the reserved variables, as every worker does)
// while the script thread waits for it the way a waiting command does
// (WaitForWorker, messages processed, the busy flag set so that the page's
// one-second clock shows the workers' values). Another thread posts a
// message to a window of the script thread every 20 ms, as a click is
// posted, and the time until that window handles it is the page's answer
// time. Measured with no page up, with the default progress page up, and
// with the page up and no worker, in the same run; also what one refresh of
// the page costs. Prints figures; passes or fails nothing.
//
//   progress_page_bench [seconds per case=3] [reports per second=10000]
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/progress_page_on_screen.h"
#include "engine/busy_scope.h"
#include "engine/variables.h"
#include "engine/workers/progress_report.h"
#include "engine/workers/worker_wait.h"
#include "wizard/progress_display.h"

namespace quorvex {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

int64_t Now() { return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count(); }

// Reports at a steady rate for a while: each millisecond it catches up with
// the count the rate asks for by then.
class PacedReporter final : public WorkerThread {
 public:
  PacedReporter(double perSecond, std::chrono::milliseconds span) : perSecond_(perSecond), span_(span) {}
  int64_t reports = 0;
  double seconds = 0;

 protected:
  void Execute() override {
    const auto start = Clock::now();
    const int64_t total = static_cast<int64_t>(perSecond_ * std::chrono::duration<double>(span_).count());
    while (!Terminated()) {
      const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      if (elapsed >= std::chrono::duration<double>(span_).count()) break;
      const auto due = static_cast<int64_t>(elapsed * perSecond_);
      for (; reports < due; ++reports) {
        ReportProgress(u"C:\\Program Files\\Product\\file" + IntToText(reports) + u".bin", 0, total, reports);
      }
      Sleep(1);
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }

 private:
  double perSecond_;
  std::chrono::milliseconds span_;
};

// A window of the script thread that notes how long each posted message
// waited before it was handled.
class AnswerProbe {
 public:
  AnswerProbe() {
    WNDCLASSW type{};
    type.lpfnWndProc = Procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"QuorvexAnswerProbe";
    RegisterClassW(&type);
    window_ = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~AnswerProbe() { DestroyWindow(window_); }
  HWND Window() const { return window_; }
  std::vector<int64_t> latencies;  // microseconds

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
      auto* probe = reinterpret_cast<AnswerProbe*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      probe->latencies.push_back(Now() - static_cast<int64_t>(wParam));
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  HWND window_ = nullptr;
};

// Posts a stamped message to the probe every 20 ms until stopped.
class Clicker {
 public:
  explicit Clicker(HWND probe)
      : thread_([this, probe] {
          while (!stop_) {
            PostMessageW(probe, WM_APP, static_cast<WPARAM>(Now()), 0);
            std::this_thread::sleep_for(20ms);
          }
        }) {}
  ~Clicker() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void PrintLatencies(const char* what, std::vector<int64_t> latencies, double reportsPerSecond) {
  if (latencies.empty()) {
    std::printf("%-44s no answers\n", what);
    return;
  }
  std::sort(latencies.begin(), latencies.end());
  auto at = [&](double share) { return latencies[static_cast<size_t>(share * static_cast<double>(latencies.size() - 1))]; };
  std::printf("%-44s %8.0f reports/s  answer: median %.2f ms, 99%% %.2f ms, worst %.2f ms (%zu clicks)\n", what,
              reportsPerSecond, at(0.5) / 1000.0, at(0.99) / 1000.0, latencies.back() / 1000.0, latencies.size());
}

// One case: the script thread waits for a worker (or just pumps, without
// one) while the clicker posts.
void RunCase(const char* what, EngineState& engine, bench::ProgressPageOnScreen& page, bool pageUp, double rate,
             std::chrono::milliseconds span) {
  if (pageUp) page.Show();
  AnswerProbe probe;
  double reportsPerSecond = 0;
  {
    BusyScope busy(engine);
    Clicker clicker(probe.Window());
    if (rate > 0) {
      const auto worker = MakeWorker<PacedReporter>(rate, span);
      worker->SetWakeWindows(static_cast<HWND>(page.Pages().PageWindow()), nullptr);
      worker->Start();
      WorkerWaitOptions options;
      options.processMessages = true;
      WaitForWorker(*worker, options);
      reportsPerSecond = static_cast<double>(worker->reports) / worker->seconds;
    } else {
      const auto end = Clock::now() + span;
      QuitRequestKeeper quit;
      while (Clock::now() < end) WaitStep(nullptr, 0, 100, true, quit);
    }
  }
  page.Hide();
  PrintLatencies(what, probe.latencies, reportsPerSecond);
}

// What one refresh of the page from the reserved variables costs.
void MeasureRefresh(bench::ProgressPageOnScreen& page) {
  page.Show();
  constexpr int kRefreshes = 500;
  Variables().SetItem(u"ZARP_thMax", u"1000000");
  const auto start = Clock::now();
  for (int i = 0; i < kRefreshes; ++i) {
    Variables().SetItem(u"ZARP_thProgress", IntToText(i * 1000));
    Variables().SetItem(u"ZARP_thProgressText", u"file" + IntToText(i));
    page.Pages().UpdateProgressDisplay(kProgressFromWorker, true, 0, 100, 0);
  }
  const double each = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kRefreshes;
  page.Hide();
  std::printf("one refresh of the page (new position and text): %.3f ms\n", each);
}

int Run(std::chrono::milliseconds span, double rate) {
  EngineState engine;
  engine.silent = false;
  AssignVariable(u"TITLE", u"Benchmark Product", u"Benchmark");
  bench::ProgressPageOnScreen page(engine);
  std::printf("%.0f reports per second asked, %.1f s per case\n", rate,
              std::chrono::duration<double>(span).count());
  MeasureRefresh(page);
  for (int round = 1; round <= 2; ++round) {
    std::printf("round %d:\n", round);
    RunCase("  no page, worker reporting", engine, page, false, rate, span);
    RunCase("  progress page up, worker reporting", engine, page, true, rate, span);
    RunCase("  progress page up, no worker", engine, page, true, 0, span);
  }
  return 0;
}

}  // namespace
}  // namespace quorvex

int wmain(int argc, wchar_t** argv) {
  const long seconds = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 3;
  const double rate = argc > 2 ? std::wcstod(argv[2], nullptr) : 10000;
  return quorvex::Run(std::chrono::milliseconds(seconds * 1000), rate);
}

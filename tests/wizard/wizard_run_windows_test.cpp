// A wizard run on a real display, driven as a person would from another
// thread: the default pages in a "Wizard Loop" through the runner, Next and
// Back, a typed folder that survives going back, the page opening where the
// user moved the one before, a progress page left up while the script sets
// PROGRESS, and the finish page; screenshots of every page. Then the
// progress display itself: the workers' values (scaled when they do not fit
// 31 bits), the marquee, the busy timer, and a confirmed cancel reaching the
// workers.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "bootstrap/command_table.h"
#include "engine/dialog_service.h"
#include "engine/variables.h"
#include "platform/com_scope.h"
#include "platform/wide_text.h"
#include "qvxbuild/core/dialog_source.h"
#include "tests/runner/runner_test_support.h"
#include "tests/support/screenshot.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/window_driver.h"
#include "wizard/dialog_registry_windows.h"
#include "wizard/wizard_navigation.h"
#include "wizard/wizard_pages_windows.h"

namespace quorvex::testing {
namespace {

using namespace std::chrono_literals;
using test_support::TemporaryFolder;

std::string ReadSource(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::wstring& path, std::string_view bytes) {
  std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
}

// A default dialog compiled by the builder into the support folder, with its
// rules beside it.
void CompileDefault(const TemporaryFolder& folder, const char* name) {
  const std::string source = std::string(QVX_DEFAULT_DIALOGS) + "/" + name + ".dfm";
  std::vector<builder::SourceError> errors;
  const std::optional<std::string> compiled = builder::CompileDialogSource(ReadSource(source), Utf8ToText(name), errors);
  ASSERT_TRUE(compiled.has_value()) << name;
  const std::wstring path = WideCopy(folder.PathText() + Utf8ToText(name) + u".dfm");
  WriteBytes(path, *compiled);
  const std::string rules = ReadSource(source + ".qvxf");
  if (!rules.empty()) WriteBytes(path + L".qvxf", rules);
}

void PumpFor(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    std::this_thread::sleep_for(10ms);
  }
}

class NoHost final : public WaitingDisplay {
 public:
  void* PageWindow() override { return nullptr; }
  void* ApplicationWindow() override { return nullptr; }
  void ShowSetupCancelled() override {}
};

std::vector<HWND> Children(HWND window) { return test_support::ChildrenOf(window); }

HWND ChildWithText(HWND window, std::wstring_view text) {
  for (HWND child : Children(window)) {
    if (test_support::WithoutAccessKey(test_support::TextOf(child)) == text) return child;
  }
  return nullptr;
}

HWND ChildOfClass(HWND window, std::wstring_view className) {
  for (HWND child : Children(window)) {
    if (_wcsicmp(test_support::ClassNameOf(child).c_str(), std::wstring(className).c_str()) == 0) return child;
  }
  return nullptr;
}

// The visible page of this process showing heading, once it is fully
// drawn (no longer fading in); null when none comes within the bound.
HWND WaitForPage(std::wstring_view heading) {
  const auto end = std::chrono::steady_clock::now() + test_support::kWindowBound;
  while (std::chrono::steady_clock::now() < end) {
    for (HWND window : test_support::TopLevelWindowsOf(GetCurrentProcessId())) {
      if (!IsWindowVisible(window) || (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0) continue;
      if (HWND label = ChildWithText(window, heading); label != nullptr && IsWindowVisible(label)) {
        std::this_thread::sleep_for(200ms);  // let it paint before a screenshot
        return window;
      }
    }
    std::this_thread::sleep_for(20ms);
  }
  return nullptr;
}

// A person who acts on the pages from another thread; when they are done
// and the run still waits for an answer (a page they did not find), a quit
// request ends its wait as a cancel, so a failing test never hangs (a
// test that failed this way may leave the quit request to the next one).
class Person {
 public:
  explicit Person(std::function<void()> actions)
      : runner_(GetCurrentThreadId()), thread_([this, actions = std::move(actions)] {
          actions();
          const auto grace = std::chrono::steady_clock::now() + test_support::kWindowBound;
          while (!runDone_ && std::chrono::steady_clock::now() < grace) std::this_thread::sleep_for(20ms);
          while (!runDone_) {
            PostThreadMessageW(runner_, WM_QUIT, 0, 0);
            std::this_thread::sleep_for(500ms);
          }
        }) {}
  ~Person() { Done(); }
  // Called once the run has returned.
  void Done() {
    runDone_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  DWORD runner_;
  std::atomic<bool> runDone_{false};
  std::thread thread_;
};

class WizardRun : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"welcome", "folder", "ready", "progress", "finish"}) CompileDefault(support, name);
    registry.StartDialogs(support.PathText());
  }
  void TearDown() override { registry.StopDialogs(); }

  // Runs lines with the default pages; each "Display Dialog" line was
  // registered under its index, as the start-up sequence does.
  void Run(const std::vector<Line>& lines) {
    ClearAll();
    TestHost host;
    host.system.silent = false;
    EngineState engine;
    host.ProvideRunSteps(engine);
    const ScriptImage image = MakeImage(lines);
    for (size_t line = 0; line < lines.size(); ++line) {
      if (lines[line].command != u"Display Dialog") continue;
      registry.RegisterDialog(IntToText(static_cast<int64_t>(line)),
                              support.PathText() + lines[line].parameters[0] + u".dfm");
    }
    NoHost noHost;
    WindowsTaskbar taskbar;
    WindowsWizardPages pages(registry, engine, noHost, taskbar);
    WizardNavigation navigation(image, &pages);
    engine.services.Provide<WizardNavigation>(&navigation);
    engine.services.Provide<WizardSteps>(&navigation);
    engine.services.Provide<DialogService>(&registry);
    ScriptRunner runner(image, TestCommandTable(), host, engine);
    outcome = runner.Run(u"C:\\Temp\\qvx1\\setup.msi");
    EXPECT_TRUE(host.errorsShown.empty()) << (host.errorsShown.empty() ? "" : TextToUtf8(host.errorsShown[0]));
  }

  ComScope com;
  TemporaryFolder support{L"qvx-wizard-run"};
  DialogRegistry registry{false};
  RunOutcome outcome;
};

Line Page(const char16_t* name, const char16_t* wait = u"TRUE") {
  return Line(u"Display Dialog", {name, u"WIZARD", wait});
}

TEST_F(WizardRun, NextAndBackWalkThePagesAndKeepWhatWasTyped) {
  const std::wstring shots = test_support::ScreenshotFolder(L"wizard-run");
  const Text typed = support.PathText() + u"Typed Folder\\Maker";
  std::vector<std::wstring> steps;  // what the person saw, in order
  POINT movedTo{40, 30};
  RECT folderFrame{};
  std::wstring folderAfterBack;
  Person person([&] {
    auto page = [&](std::wstring_view heading, const wchar_t* shot) {
      HWND window = WaitForPage(heading);
      steps.emplace_back(window ? std::wstring(heading) : L"missing " + std::wstring(heading));
      if (window && shot) test_support::SaveScreenshot(window, shots + L"\\" + shot + L".bmp");
      return window;
    };
    auto press = [](HWND window, std::wstring_view button) {
      if (window) test_support::PressButton(window, button);
    };
    HWND welcome = page(L"Welcome to the Demo Maker Setup Wizard", L"1-welcome");
    if (welcome) SetWindowPos(welcome, nullptr, movedTo.x, movedTo.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    press(welcome, L"Next >");
    HWND folder = page(L"Destination Folder", nullptr);
    if (folder) {
      GetWindowRect(folder, &folderFrame);
      HWND edit = ChildOfClass(folder, L"Edit");
      SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WideCopy(typed).c_str()));
      std::this_thread::sleep_for(200ms);
      test_support::SaveScreenshot(folder, shots + L"\\2-folder.bmp");
    }
    press(folder, L"Next >");
    press(page(L"Ready to Install", L"3-ready"), L"< Back");
    folder = page(L"Destination Folder", nullptr);
    if (folder) folderAfterBack = test_support::TextOf(ChildOfClass(folder, L"Edit"));
    press(folder, L"Next >");
    press(page(L"Ready to Install", nullptr), L"Install");
    HWND finish = page(L"Completing the Demo Maker Setup Wizard", L"5-finish");
    press(finish, L"Finish");
  });
  Run({{u"Set Variable", {u"TITLE", u"Demo Maker"}},
       {u"Set Variable", {u"TARGETDIR", support.PathText() + u"Maker"}},
       {u"Set Variable", {u"FX", u"FADE"}},
       {u"Set Variable", {u"FXTIME", u"150"}},
       {u"Wizard Loop"},
       Page(u"welcome"),
       Page(u"folder"),
       Page(u"ready"),
       {u"End"},
       Page(u"progress", u"FALSE"),
       {u"Set Variable", {u"PROGRESSPAGE", u"$WINDOWHANDLE$"}},
       {u"Set Variable", {u"PROGRESS", u"60"}},
       {u"Set Variable", {u"PROGRESSTEXT", u"Copying files"}},
       {u"Set Variable", {u"FXTIME", u"0"}},
       Page(u"finish")});
  person.Done();
  EXPECT_EQ(outcome.end, RunEnd::Completed);
  EXPECT_EQ(steps, (std::vector<std::wstring>{L"Welcome to the Demo Maker Setup Wizard", L"Destination Folder",
                                              L"Ready to Install", L"Destination Folder", L"Ready to Install",
                                              L"Completing the Demo Maker Setup Wizard"}));
  // A page of the same size opens where the person left the one before.
  EXPECT_EQ(folderFrame.left, movedTo.x);
  EXPECT_EQ(folderFrame.top, movedTo.y);
  EXPECT_EQ(FromWide(folderAfterBack), typed);
  EXPECT_EQ(GetVariable(u"TARGETDIR"), typed);
  EXPECT_EQ(GetVariable(u"WIZARD"), u"NEXT");
  EXPECT_EQ(GetVariable(u"WINDOWHANDLE"), u"0");

  // The progress page took the script's progress while it was up.
  const HWND progress = reinterpret_cast<HWND>(std::stoll(TextToUtf8(GetVariable(u"PROGRESSPAGE"))));
  ASSERT_TRUE(IsWindow(progress));
  EXPECT_FALSE(IsWindowVisible(progress));
  EXPECT_EQ(SendMessageW(ChildOfClass(progress, PROGRESS_CLASSW), PBM_GETPOS, 0, 0), 60);
  EXPECT_NE(ChildWithText(progress, L"Copying files"), nullptr);
}

TEST_F(WizardRun, CancelAsksFirstAndLeavesTheWizardAtItsEnd) {
  std::atomic<bool> asked{false};
  Person person([&] {
    HWND welcome = WaitForPage(L"Welcome to the Demo Maker Setup Wizard");
    if (!welcome) return;
    // Escape asks before cancelling; the answer Yes cancels.
    PostMessageW(welcome, WM_KEYDOWN, VK_ESCAPE, 0);
    const auto end = std::chrono::steady_clock::now() + test_support::kWindowBound;
    while (std::chrono::steady_clock::now() < end) {
      for (HWND window : test_support::TopLevelWindowsOf(GetCurrentProcessId())) {
        if (!IsWindowVisible(window) || test_support::ClassNameOf(window) != test_support::kDialogClass) continue;
        asked = true;
        test_support::PressButton(window, L"Yes");
        return;
      }
      std::this_thread::sleep_for(20ms);
    }
  });
  Run({{u"Set Variable", {u"TITLE", u"Demo Maker"}},
       {u"Wizard Loop"},
       Page(u"welcome"),
       Page(u"folder"),
       {u"End"},
       {u"Set Variable", {u"AFTER", u"$ABORT$"}}});
  person.Done();
  EXPECT_TRUE(asked);
  EXPECT_EQ(GetVariable(u"WIZARD"), u"CANCEL");
  EXPECT_EQ(GetVariable(u"AFTER"), u"TRUE");
}

TEST_F(WizardRun, TheProgressPageShowsTheWorkersValues) {
  ClearAll();
  SetVariable(u"TITLE", u"Demo Maker", u"test");
  EngineState engine;
  NoHost noHost;
  WindowsTaskbar taskbar;
  WindowsWizardPages pages(registry, engine, noHost, taskbar);
  registry.RegisterDialog(u"7", support.PathText() + u"progress.dfm");
  registry.BindDialog(u"7");
  const PageOutcome shown = pages.ShowDialog(u"7", false);
  const HWND page = reinterpret_cast<HWND>(shown.window);
  ASSERT_TRUE(IsWindowVisible(page));
  EXPECT_EQ(pages.PageWindow(), page);
  const HWND bar = ChildOfClass(page, PROGRESS_CLASSW);
  ASSERT_NE(bar, nullptr);

  // 3 GiB of 6 GiB: both scaled down until they fit the control.
  SetVariable(u"ZARP_thMax", u"6442450944", u"test");
  SetVariable(u"ZARP_thMin", u"0", u"test");
  SetVariable(u"ZARP_thProgress", u"3221225472", u"test");
  SetVariable(u"ZARP_thProgressText", u"Copying big.dat", u"test");
  EXPECT_FALSE(pages.UpdateProgressDisplay(kProgressFromWorker, true, 0, 100, 0));
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 6291456);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 3145728);
  EXPECT_NE(ChildWithText(page, L"Copying big.dat"), nullptr);
  EXPECT_EQ(GetVariable(u"ZARP_thCancelled"), u"FALSE");

  SetVariable(u"PROGRESSMODE", u"MARQUEE", u"test");
  pages.UpdateProgressDisplay(u"Waiting", false, 0, 100, 10);
  EXPECT_NE(GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE, 0);
  SetVariable(u"PROGRESSMODE", u"", u"test");
  pages.UpdateProgressDisplay(u"Going on", false, 0, 100, 30);
  EXPECT_EQ(GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE, 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 30);
  // Each refresh expands the page's labels and buttons again from their design.
  SetVariable(u"TITLE", u"Other Maker", u"test");
  pages.UpdateProgressDisplay(u"Going on", false, 0, 100, 30);
  EXPECT_NE(ChildWithText(page, L"Please wait while Setup installs Other Maker on your computer. This may take a few minutes."), nullptr);
  EXPECT_NE(ChildWithText(page, L"Going on"), nullptr);
  PumpFor(300ms);  // painted before the screenshot
  test_support::SaveScreenshot(page, test_support::ScreenshotFolder(L"wizard-run") + L"\\4-progress.bmp");

  // While a command is busy, the page's timer shows what the workers report
  // and passes a confirmed cancel on to them.
  engine.busy = true;
  SetVariable(u"ZARP_thMax", u"200", u"test");
  SetVariable(u"ZARP_thProgress", u"150", u"test");
  SetVariable(u"ZARP_IsCancelled", u"TRUE", u"test");
  const auto end = std::chrono::steady_clock::now() + test_support::kWindowBound;
  while (SendMessageW(bar, PBM_GETPOS, 0, 0) != 150 && std::chrono::steady_clock::now() < end) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 150);
  EXPECT_EQ(GetVariable(u"ZARP_thCancelled"), u"TRUE");

  pages.HideCurrentDialog();
  EXPECT_FALSE(IsWindowVisible(page));
  EXPECT_EQ(pages.PageWindow(), nullptr);
}

}  // namespace
}  // namespace quorvex::testing

namespace quorvex::testing {
namespace {

// Where a page ended up after a change, as the person saw it.
struct SlideSeen {
  RECT frame{};
  bool foreground = false;
};

HWND VisibleOverlay() {
  for (HWND window : test_support::TopLevelWindowsOf(GetCurrentProcessId())) {
    if (test_support::ClassNameOf(window) == L"QuorvexSlideOverlay" && IsWindowVisible(window)) return window;
  }
  return nullptr;
}

// Watches a page change until the page showing heading is fully there; the
// first frame of the slide seen on the way is kept as a screenshot.
SlideSeen WatchSlideTo(std::wstring_view heading, const std::wstring& shot) {
  SlideSeen seen;
  bool shotTaken = false;
  const auto end = std::chrono::steady_clock::now() + test_support::kWindowBound;
  while (std::chrono::steady_clock::now() < end) {
    if (HWND overlay = VisibleOverlay(); overlay != nullptr && !shotTaken) {
      shotTaken = test_support::SaveScreenshot(overlay, shot);
    }
    for (HWND window : test_support::TopLevelWindowsOf(GetCurrentProcessId())) {
      if (!IsWindowVisible(window) || ChildWithText(window, heading) == nullptr ||
          (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0) {
        continue;
      }
      std::this_thread::sleep_for(200ms);
      GetWindowRect(window, &seen.frame);
      seen.foreground = GetForegroundWindow() == window;
      return seen;
    }
    std::this_thread::sleep_for(5ms);
  }
  return seen;
}

// What the runner's thread does with its windows during the run, whatever
// the timing: slide overlays made, and pages activated while still coming in
// (transparent).
struct WindowEvents {
  int overlaysMade = 0;
  int activatedWhileComingIn = 0;
};
WindowEvents windowEvents;

LRESULT CALLBACK WatchWindowEvents(int code, WPARAM wParam, LPARAM lParam) {
  const HWND window = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_CREATEWND && test_support::ClassNameOf(window) == L"QuorvexSlideOverlay") ++windowEvents.overlaysMade;
  if (code == HCBT_ACTIVATE && (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0) {
    ++windowEvents.activatedWhileComingIn;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(WizardRun, SlidingPagesKeepTheirPlaceAndComeInWithoutActivation) {
  const std::wstring shots = test_support::ScreenshotFolder(L"wizard-run");
  RECT welcomeFrame{};
  SlideSeen forward, back;
  bool overlayLeft = true;
  Person person([&] {
    HWND welcome = WaitForPage(L"Welcome to the Demo Maker Setup Wizard");
    if (welcome == nullptr) return;
    SetWindowPos(welcome, nullptr, 50, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    GetWindowRect(welcome, &welcomeFrame);
    test_support::PressButton(welcome, L"Next >");
    forward = WatchSlideTo(L"Destination Folder", shots + L"\\slide-forward.bmp");
    test_support::PressButton(WaitForPage(L"Destination Folder"), L"< Back");
    back = WatchSlideTo(L"Welcome to the Demo Maker Setup Wizard", shots + L"\\slide-back.bmp");
    overlayLeft = VisibleOverlay() != nullptr;
    test_support::PressButton(WaitForPage(L"Welcome to the Demo Maker Setup Wizard"), L"Next >");
    test_support::PressButton(WaitForPage(L"Destination Folder"), L"Next >");
  });
  windowEvents = {};
  const HHOOK hook = SetWindowsHookExW(WH_CBT, WatchWindowEvents, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  Run({{u"Set Variable", {u"TITLE", u"Demo Maker"}},
       {u"Set Variable", {u"TARGETDIR", support.PathText() + u"Maker"}},
       {u"Set Variable", {u"FX", u"SLIDE"}},
       {u"Set Variable", {u"FXGROUND", u"BACKGROUND"}},
       {u"Set Variable", {u"FXTIME", u"500"}},
       {u"Wizard Loop"},
       Page(u"welcome"),
       Page(u"folder"),
       {u"End"}});
  UnhookWindowsHookEx(hook);
  person.Done();
  // Three changes after the first page (Next, Back, Next), each one slide.
  EXPECT_EQ(windowEvents.overlaysMade, 3);
  EXPECT_EQ(windowEvents.activatedWhileComingIn, 0);
  for (const SlideSeen* seen : {&forward, &back}) {
    EXPECT_TRUE(seen->foreground);
    EXPECT_EQ(seen->frame.left, welcomeFrame.left);
    EXPECT_EQ(seen->frame.top, welcomeFrame.top);
  }
  EXPECT_FALSE(overlayLeft);
  EXPECT_EQ(GetVariable(u"WIZARD"), u"NEXT");
}

}  // namespace
}  // namespace quorvex::testing

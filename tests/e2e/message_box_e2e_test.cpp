// "MessageBox" in a real interactive setup: the box shows the wizard caption,
// the title and the text, offers the buttons of its button code, and the
// button the user presses reaches the script as its result text. A silent
// run of the same script shows no window and leaves the result alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/e2e/setup_fixture.h"
#include "tests/support/window_driver.h"

namespace quorvex::e2e {
namespace {

using Records = std::vector<std::string>;

bool Contains(const std::vector<std::wstring>& texts, std::wstring_view wanted) {
  for (const std::wstring& text : texts) {
    if (text.find(wanted) != std::wstring::npos) return true;
  }
  return false;
}

// The texts of every control of the box, whatever their class (the text
// with its links is a link control).
std::vector<std::wstring> ControlTexts(HWND box) {
  std::vector<std::wstring> texts;
  for (HWND child : test_support::ChildrenOf(box)) texts.push_back(test_support::TextOf(child));
  return texts;
}

// QVX_MESSAGE_HOLD_MS keeps the box on screen for a screenshot.
void HoldForScreenshot() {
  if (const char* hold = std::getenv("QVX_MESSAGE_HOLD_MS")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(hold)));
  }
}

std::string Script(const char* icon, const char* buttons) {
  return std::string("Set Variable(WHO, Ada)\nSet Variable(ANSWER, untouched)\n") + "MessageBox(Ready to install, " +
         "Install the product for $WHO$ now?, " + icon + ", " + buttons + ", ANSWER)\nRecord(ANSWER, rec.dll)\n";
}

TEST(MessageBoxE2e, TheButtonPressedReachesTheScript) {
  struct Case {
    const char* icon;
    const char* buttons;
    std::vector<std::wstring> offered;  // access keys left out
    const wchar_t* pressed;
    const char* recorded;
  };
  const Case cases[] = {
      {"1", "4", {L"Yes", L"No"}, L"No", "ANSWER=NO"},
      {"2", "5", {L"Yes", L"No", L"Cancel"}, L"Yes", "ANSWER=YES"},
      {"3", "2", {L"OK", L"Cancel"}, L"Cancel", "ANSWER=CANCEL"},
      // Abort, retry, ignore: the task dialog's cancel is abort, its close is ignore.
      {"0", "0", {L"Retry", L"Cancel", L"Close"}, L"Close", "ANSWER=IGNORE"},
      {"0", "0", {L"Retry", L"Cancel", L"Close"}, L"Cancel", "ANSWER=ABORT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.buttons) + " pressing " + ToUtf8(c.pressed));
    SetupFolder setup;
    ASSERT_TRUE(setup.Build({.script = Script(c.icon, c.buttons)}));
    test_support::ChildProcess process = setup.Start({});
    ASSERT_TRUE(process.Started()) << process.StartError();
    const HWND box = test_support::WaitForWindow(process, {.caption = FromUtf8(kSetupTitle) + L" - Quorvex Wizard"});
    ASSERT_NE(box, nullptr) << "no message box; the process " << (process.HasExited() ? "ended" : "still runs");
    const test_support::WindowTexts texts = test_support::ReadTexts(box);
    std::vector<std::wstring> buttons;
    for (const std::wstring& button : texts.buttons) buttons.push_back(test_support::WithoutAccessKey(button));
    for (const std::wstring& offered : c.offered) EXPECT_TRUE(Contains(buttons, offered)) << ToUtf8(offered);
    EXPECT_EQ(buttons.size(), c.offered.size());
    const std::vector<std::wstring> shown = ControlTexts(box);
    EXPECT_TRUE(Contains(shown, L"Ready to install"));
    EXPECT_TRUE(Contains(shown, L"Install the product for Ada now?"));
    HoldForScreenshot();
    ASSERT_TRUE(test_support::PressButton(box, c.pressed));
    const std::optional<DWORD> exitCode = process.WaitForExit(test_support::kProcessBound);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0u);
    EXPECT_EQ(setup.Records(), Records{c.recorded});
  }
}

TEST(MessageBoxE2e, ASilentRunShowsNoWindowAndLeavesTheResult) {
  SetupFolder setup;
  ASSERT_TRUE(setup.Build({.script = Script("1", "4")}));
  test_support::ChildProcess process = setup.Start({L"/s"});
  ASSERT_TRUE(process.Started()) << process.StartError();
  const test_support::WindowWatch watch = test_support::WatchUntilExit(process, test_support::WindowMatch{});
  EXPECT_TRUE(watch.exited);
  EXPECT_TRUE(watch.seen.empty());
  EXPECT_EQ(setup.Records(), Records{"ANSWER=untouched"});
}

}  // namespace
}  // namespace quorvex::e2e

// The five-button prompts of the native engine as a user meets them: the
// caption, the message with its line breaks, the buttons in their order
// with Yes the default, and the answer each button (and the close box)
// gives. The dialog runs on a thread of its own while the test drives it
// through the window driver. QVX_PROMPT_HOLD_MS keeps each dialog up that
// long before it is answered, for a screenshot.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "native/native_prompt_dialog_windows.h"
#include "platform/wide_text.h"
#include "tests/support/window_driver.h"

namespace quorvex::testing {
namespace {

using namespace std::chrono_literals;
using test_support::ReadTexts;
using test_support::TopLevelWindowsOf;

// Polls this process's windows for a visible dialog with caption.
HWND WaitForPrompt(const std::wstring& caption) {
  const auto end = std::chrono::steady_clock::now() + test_support::kWindowBound;
  while (std::chrono::steady_clock::now() < end) {
    for (HWND window : TopLevelWindowsOf(GetCurrentProcessId())) {
      if (test_support::Matches(window, {std::wstring(test_support::kDialogClass), caption, true})) return window;
    }
    std::this_thread::sleep_for(20ms);
  }
  return nullptr;
}

void HoldForScreenshot() {
  if (const char* hold = std::getenv("QVX_PROMPT_HOLD_MS")) std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(hold)));
}

struct PromptCase {
  const char16_t* caption;
  PromptIcon icon;
  const char16_t* text;
  const wchar_t* shown;
};

const PromptCase kPrompts[] = {
    {u"Error", PromptIcon::Error, u"Access is denied.\r\rC:\\Program Files\\Demo\\app.dll\r\n\r\nWould you like to try again?",
     L"Access is denied.\r\n\r\nC:\\Program Files\\Demo\\app.dll\r\n\r\nWould you like to try again?"},
    {u"Overwrite", PromptIcon::Question,
     u"C:\\Demo\\a.dll\r\rOld file version: 1.0.0.0\rOld file date: 1/1/2030 1:00:00 AM\r\r"
     u"New file version: <no version information>\rNew file date: <unknown date>\r\rWould you like to overwrite this file?",
     L"C:\\Demo\\a.dll\r\n\r\nOld file version: 1.0.0.0\r\nOld file date: 1/1/2030 1:00:00 AM\r\n\r\n"
     L"New file version: <no version information>\r\nNew file date: <unknown date>\r\n\r\nWould you like to overwrite this file?"},
};

TEST(FiveButtonPrompt, ShowsItsTextAndButtonsAndAnswersWithTheButtonPressed) {
  struct Press {
    const wchar_t* button;  // nullptr: the close box
    PromptButton answer;
  };
  const Press presses[] = {{L"Yes", PromptButton::Yes},
                           {L"No", PromptButton::No},
                           {L"Cancel", PromptButton::Cancel},
                           {L"No to All", PromptButton::NoToAll},
                           {L"Yes to All", PromptButton::YesToAll},
                           {nullptr, PromptButton::Cancel}};
  for (const PromptCase& prompt : kPrompts) {
    for (const Press& press : presses) {
      SCOPED_TRACE(TextToUtf8(prompt.caption) + " " + (press.button ? TextToUtf8(FromWide(press.button)) : "close box"));
      std::future<PromptButton> answer = std::async(std::launch::async, [&] {
        return ShowFiveButtonPrompt(nullptr, prompt.caption, prompt.text, prompt.icon);
      });
      HWND dialog = WaitForPrompt(WideCopy(prompt.caption));
      ASSERT_NE(dialog, nullptr);
      const test_support::WindowTexts texts = ReadTexts(dialog);
      EXPECT_EQ(texts.statics, std::vector<std::wstring>{prompt.shown});
      EXPECT_EQ(texts.buttons, (std::vector<std::wstring>{L"Yes", L"No", L"Cancel", L"No to All", L"Yes to All"}));
      const HWND yes = FindWindowExW(dialog, nullptr, L"Button", L"&Yes");
      ASSERT_NE(yes, nullptr);
      EXPECT_EQ(GetWindowLongW(yes, GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
      // Every control lies inside the dialog's client area.
      RECT client{};
      GetClientRect(dialog, &client);
      MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
      for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT bounds{};
        GetWindowRect(child, &bounds);
        EXPECT_TRUE(bounds.left >= client.left && bounds.right <= client.right && bounds.top >= client.top &&
                    bounds.bottom <= client.bottom);
      }
      HoldForScreenshot();
      if (press.button != nullptr) {
        ASSERT_TRUE(test_support::PressButton(dialog, press.button));
      } else {
        PostMessageW(dialog, WM_CLOSE, 0, 0);
      }
      ASSERT_EQ(answer.wait_for(test_support::kWindowBound), std::future_status::ready);
      EXPECT_EQ(answer.get(), press.answer);
    }
  }
}

}  // namespace
}  // namespace quorvex::testing

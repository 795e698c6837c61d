// The runner's message pump: what is queued for the thread is dispatched,
// and a quit request survives the pump for the loop it was meant for.
#include <gtest/gtest.h>

#include "engine_windows_test_support.h"

namespace quorvex::testing {
namespace {

// A private message number from the WM_APP range, so only this test posts it.
constexpr UINT kCountedMessage = WM_APP + 7;
// This is a global because the window procedure cannot reach the fixture. SetUp resets it for each
// test.
int countedMessages = 0;

LRESULT CALLBACK CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCountedMessage) {
    ++countedMessages;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class MessagePump : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CountingProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QuorvexPumpTestWindow";
    // The return value is not checked. A second test finds the class already registered, and the
    // window creation below still uses it.
    RegisterClassW(&windowClass);
    // HWND_MESSAGE makes a message-only window: it receives posted messages without ever being
    // shown.
    window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              windowClass.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
    countedMessages = 0;
  }
  void TearDown() override { DestroyWindow(window_); }

  HWND window_ = nullptr;
  TemporaryFolder folder_{L"qvx-message-pump"};
  EngineState engine_;
  WindowsRunnerHost host_{StartupIn(folder_), engine_};
};

TEST_F(MessagePump, DispatchesWhatIsQueued) {
  for (int i = 0; i < 3; ++i) PostMessageW(window_, kCountedMessage, 0, 0);
  // The three posted messages are dispatched on this thread to CountingProcedure.
  host_.PumpMessages();
  EXPECT_EQ(countedMessages, 3);
  host_.PumpMessages();  // nothing queued: returns at once
  EXPECT_EQ(countedMessages, 3);
}

TEST_F(MessagePump, KeepsAQuitRequestForTheOuterLoop) {
  PostMessageW(window_, kCountedMessage, 0, 0);
  // Both posts come before the pump runs. The counted message must be dispatched, while WM_QUIT
  // with code 5 must stay in the queue for PeekMessageW below.
  PostQuitMessage(5);
  host_.PumpMessages();
  EXPECT_EQ(countedMessages, 1);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 5u);
}

}  // namespace
}  // namespace quorvex::testing

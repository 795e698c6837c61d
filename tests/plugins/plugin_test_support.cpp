/*
 * Provides what the plug-in tests share. It resolves full paths of the test libraries next to the
 * running executable, and keeps a message-only window whose procedure answers the ping and turns
 * its first timer tick into a confirmed cancel. It also snapshots the variables other than the
 * reserved ZARP_ ones, and presets a PluginCall whose probe never cancels. The window reacts only
 * while its own thread dispatches messages, which lets the tests tell interactive waits from
 * silent ones.
 */
#include "plugin_test_support.h"

#include <vector>

#include "engine/variables.h"
#include "platform/wide_text.h"

namespace quorvex::testing {
namespace {

constexpr wchar_t kWindowClass[] = L"QuorvexPluginTestWindow";
constexpr UINT_PTR kCancelTimer = 1;

LRESULT CALLBACK TestWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == TestWindow::kPingMessage) return TestWindow::kPingReply;
  if (message == WM_TIMER && wParam == kCancelTimer) {
    // The timer is killed at its first tick, so each CancelAfter confirms one cancel.
    KillTimer(window, kCancelTimer);
    SetVariable(u"ZARP_IsCancelled", u"TRUE", u"Test Cancel");
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

Text LibraryBesideTests(TextView fileName) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  Text path = FromWide(buffer, length);
  // The path is cut after its last backslash, leaving the folder with its trailing separator.
  path.erase(path.find_last_of(u'\\') + 1);
  return path + Text(fileName);
}

TestWindow::TestWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &TestWindowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);  // fails harmlessly when already registered
  window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
}

TestWindow::~TestWindow() {
  if (window_) DestroyWindow(window_);
}

void TestWindow::CancelAfter(UINT milliseconds) { SetTimer(window_, kCancelTimer, milliseconds, nullptr); }

std::map<Text, Text> ScriptVariables() {
  std::vector<Text> pairs;
  Variables().GetPairs(pairs);
  std::map<Text, Text> variables;
  // Pairs alternate name and value. The bound i + 1 < size drops a trailing name that has no
  // value.
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (!StartsWithIgnoreCase(pairs[i], u"ZARP_")) variables[pairs[i]] = pairs[i + 1];
  }
  return variables;
}

PluginCall CallOf(TextView fileName, TextView parameter) {
  PluginCall call;
  call.libraryPath = LibraryBesideTests(fileName);
  call.parameter = Text(parameter);
  call.isCancelled = [] { return false; };
  return call;
}

}  // namespace quorvex::testing

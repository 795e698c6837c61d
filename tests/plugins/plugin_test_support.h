// Shared helpers of the plug-in tests: where the test plug-ins are, a window
// for the plug-ins to talk to, and the variables a call may not change.
#pragma once

#include <windows.h>

#include <map>

#include "engine/plugin/plugin_host.h"
#include "platform/text.h"

namespace quorvex::testing {

// Full path of a library built next to the test executable.
Text LibraryBesideTests(TextView fileName);

// A message-only window owned by the test thread. It answers kPingMessage
// with kPingReply, and on its timer sets ZARP_IsCancelled to "TRUE", as a
// page's cancel confirmation would.
class TestWindow {
 public:
  static constexpr UINT kPingMessage = WM_APP + 1;
  static constexpr LRESULT kPingReply = 4242;

  TestWindow();
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND Handle() const { return window_; }
  // Starts the timer that confirms a cancel after the given time.
  void CancelAfter(UINT milliseconds);

 private:
  HWND window_ = nullptr;
};

// All variables except the reserved worker ones (ZARP_...), which a call
// writes for its progress: what a failing call must leave as it was.
std::map<Text, Text> ScriptVariables();

// A call of a test library with a cancel probe that never fires.
PluginCall CallOf(TextView fileName, TextView parameter);

}  // namespace quorvex::testing

// A script line that raises an error ends the run: interactively after the
// runtime-error message box (wizard caption, the source file and line of
// the failing line), silently without any window. Lines after it never run,
// and the process ends with 11 so that a silent deployment sees the failure.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/setup_fixture.h"
#include "tests/support/window_driver.h"

namespace quorvex::e2e {
namespace {

using Records = std::vector<std::string>;

// Script line 3 compares versions, one of which is not a version.
constexpr char kFailingScript[] =
    "Set Variable(VERSION_TEXT, x.1)\n"
    "Record(@before, rec.dll)\n"
    "If(VERSION_TEXT, 6, 1.0)\n"
    "End\n"
    "Record(@after, rec.dll)\n";

bool Contains(const std::wstring& text, std::wstring_view part) { return text.find(part) != std::wstring::npos; }

TEST(RuntimeError, InteractiveRunShowsWhereTheScriptFailedAndEndsWhenClosed) {
  SetupFolder setup;
  const SetupSource source{.script = kFailingScript};
  ASSERT_TRUE(setup.Build(source));
  test_support::ChildProcess process = setup.Start({});
  ASSERT_TRUE(process.Started()) << process.StartError();

  const HWND box = test_support::WaitForWindow(process, {.className = std::wstring(test_support::kDialogClass)});
  ASSERT_NE(box, nullptr) << "no message box; the process " << (process.HasExited() ? "ended" : "still runs");
  const test_support::WindowTexts texts = test_support::ReadTexts(box);
  EXPECT_EQ(texts.caption, FromUtf8(kSetupTitle) + L" - Quorvex Wizard");
  ASSERT_EQ(texts.statics.size(), 1u);
  const std::wstring& message = texts.statics.front();
  const std::wstring heading = L"Runtime error in setup script:\r\rSource File: setup\rLine Number: " +
                               std::to_wstring(SourceLineOfScriptLine(source, 3)) + L"\r\r";
  EXPECT_EQ(message.rfind(heading, 0), 0u) << ToUtf8(message);
  // Then the error itself, which names the part that is not a number.
  EXPECT_TRUE(message.size() > heading.size() && Contains(message.substr(heading.size()), L"x")) << ToUtf8(message);
  EXPECT_EQ(texts.buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_EQ(setup.Records(), Records{"@before"});

  ASSERT_TRUE(test_support::PressButton(box, L"OK"));
  const std::optional<DWORD> exitCode = process.WaitForExit(test_support::kProcessBound);
  ASSERT_TRUE(exitCode.has_value()) << "the setup did not end after the message was closed";
  EXPECT_EQ(*exitCode, 11u);
  EXPECT_EQ(setup.Records(), Records{"@before"});
}

TEST(RuntimeError, SilentRunEndsWithoutAWindow) {
  SetupFolder setup;
  ASSERT_TRUE(setup.Build({.script = kFailingScript}));
  test_support::ChildProcess process = setup.Start({L"/s"});
  ASSERT_TRUE(process.Started()) << process.StartError();
  const test_support::WindowWatch watch = test_support::WatchUntilExit(process, test_support::WindowMatch{});
  ASSERT_TRUE(watch.exited) << "the setup waited for something and was killed";
  EXPECT_TRUE(watch.seen.empty()) << ToUtf8(watch.seen.front());
  EXPECT_EQ(watch.exitCode, 11u);
  EXPECT_EQ(setup.Records(), Records{"@before"});
}

}  // namespace
}  // namespace quorvex::e2e

// Setups that cannot start: no script behind the engine, a missing or
// broken resource archive, a script that fails the compile check. Each ends
// with its exit code before any script line runs; silently without a
// window, interactively with its message (none for the compile check).
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/e2e/setup_fixture.h"
#include "tests/support/window_driver.h"

namespace quorvex::e2e {
namespace {

using test_support::WindowMatch;

constexpr char kHarmlessScript[] = "Record(@ran, rec.dll)\n";

void ReplaceByBareEngine(SetupFolder& setup) {
  ASSERT_TRUE(CopyFileW(EnginePath().c_str(), setup.SetupPath().c_str(), FALSE));
}

void DeleteResourceArchive(SetupFolder& setup) { ASSERT_TRUE(DeleteFileW(setup.ResourceArchive().c_str())); }

// Cut in half, as an interrupted download would leave it.
void TruncateResourceArchive(SetupFolder& setup) {
  std::string bytes;
  {
    std::ifstream in(std::filesystem::path(setup.ResourceArchive()), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(bytes.size(), 32u);
  std::ofstream out(std::filesystem::path(setup.ResourceArchive()), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
}

void LeaveAsBuilt(SetupFolder&) {}

struct StartFailure {
  const char* name;
  const char* script;
  void (*spoil)(SetupFolder&);
  DWORD exitCode;
  const wchar_t* message;    // the failure message box, null for none
  const char* lastLogLine;   // the log ends at the phase that failed
};

const StartFailure kStartFailures[] = {
    {"no script appended", kHarmlessScript, ReplaceByBareEngine, 13, L"For internal use only", "    <StubSize>"},
    {"resource archive missing", kHarmlessScript, DeleteResourceArchive, 14, L"Setup resource not found",
     "    <ExtractArchive>"},
    {"resource archive broken", kHarmlessScript, TruncateResourceArchive, 15,
     L"Setup resource decompression failure", "    <ExtractArchive>"},
    {"compile check fails", "Record(@ran, rec.dll)\nEnd\n", LeaveAsBuilt, 314, nullptr, "    <CompileScript>"},
};

bool EndsWith(const std::wstring& text, std::wstring_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(StartFailures, SilentRunsEndWithTheirExitCodeWithoutAnyWindow) {
  for (const StartFailure& failure : kStartFailures) {
    SCOPED_TRACE(failure.name);
    SetupFolder setup;
    ASSERT_TRUE(setup.Build({.script = failure.script}));
    failure.spoil(setup);
    const std::wstring logPath = setup.PathOf(L"setup.log");

    test_support::ChildProcess process = setup.Start({L"/s", L"/l=" + logPath});
    ASSERT_TRUE(process.Started()) << process.StartError();
    // No splash, no preparing form, no message box: any visible window.
    const test_support::WindowWatch watch = test_support::WatchUntilExit(process, WindowMatch{});

    ASSERT_TRUE(watch.exited) << "the setup waited for something and was killed";
    EXPECT_EQ(watch.exitCode, failure.exitCode);
    EXPECT_TRUE(watch.seen.empty()) << ToUtf8(watch.seen.front());
    EXPECT_TRUE(setup.Records().empty()) << "a script line ran";
    const ExecutionLogFile log = ReadExecutionLog(logPath);
    ASSERT_TRUE(log.exists);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.front(), "<Quorvex>");
    EXPECT_EQ(log.lines.back(), failure.lastLogLine);
  }
}

TEST(StartFailures, InteractiveRunsShowTheFailureMessageAndEndWhenItIsClosed) {
  for (const StartFailure& failure : kStartFailures) {
    SCOPED_TRACE(failure.name);
    SetupFolder setup;
    ASSERT_TRUE(setup.Build({.script = failure.script}));
    failure.spoil(setup);

    test_support::ChildProcess process = setup.Start({});
    ASSERT_TRUE(process.Started()) << process.StartError();
    if (failure.message == nullptr) {
      // The compile check ends the process at once, showing nothing.
      const test_support::WindowWatch watch =
          test_support::WatchUntilExit(process, WindowMatch{.className = std::wstring(test_support::kDialogClass)});
      ASSERT_TRUE(watch.exited) << "the setup waited for something and was killed";
      EXPECT_EQ(watch.exitCode, failure.exitCode);
      EXPECT_TRUE(watch.seen.empty()) << ToUtf8(watch.seen.front());
      continue;
    }

    const HWND box = test_support::WaitForWindow(process, {.className = std::wstring(test_support::kDialogClass)});
    ASSERT_NE(box, nullptr) << "no message box; the process " << (process.HasExited() ? "ended" : "still runs");
    const test_support::WindowTexts texts = test_support::ReadTexts(box);
    EXPECT_EQ(texts.statics, std::vector<std::wstring>{failure.message});
    // The wizard caption (with the title once the script has given one).
    EXPECT_TRUE(EndsWith(texts.caption, L"Quorvex Wizard")) << ToUtf8(texts.caption);
    EXPECT_EQ(texts.buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_FALSE(process.HasExited()) << "the message must hold the process until it is closed";

    ASSERT_TRUE(test_support::PressButton(box, L"OK"));
    const std::optional<DWORD> exitCode = process.WaitForExit(test_support::kProcessBound);
    ASSERT_TRUE(exitCode.has_value()) << "the setup did not end after the message was closed";
    EXPECT_EQ(*exitCode, failure.exitCode);
    EXPECT_TRUE(setup.Records().empty()) << "a script line ran";
  }
}

}  // namespace
}  // namespace quorvex::e2e

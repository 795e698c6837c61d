/*
 * Provides helpers shared by the Windows host tests: a file check, paths next to the test
 * executable, start-up values rooted in a scratch folder, and a watcher thread that finds, reads
 * and dismisses message boxes shown by the thread that created it. MessageBoxWatcher records the
 * creating thread's id before its watch thread starts. That thread polls the creating thread's
 * windows every 20 ms until the destructor sets stop_ and joins it. Only the first box found is
 * read, but every box found is sent an OK click, so a modal call on the watched thread can return.
 */
#include "engine_windows_test_support.h"
#include "platform/wide_text.h"

#include <chrono>
#include <filesystem>

namespace quorvex::testing {
namespace {

// A 64-character buffer is enough for the class names compared here; a longer name would be cut to
// fit.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// The extra character leaves room for the terminator. The string is then cut to the count
// GetWindowTextW reports, since the length query may give more than is copied.
std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// "#32770" is the system dialog class that message boxes use. Returning TRUE keeps the enumeration
// going, so every visible box of the thread is collected.
BOOL CALLBACK CollectMessageBox(HWND window, LPARAM found) {
  if (IsWindowVisible(window) && ClassOf(window) == L"#32770") {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  }
  return TRUE;
}

// Appends the text of every Static child that has text, so the message is the concatenation of all
// such labels in the box.
BOOL CALLBACK CollectStaticText(HWND child, LPARAM message) {
  const std::wstring text = WindowText(child);
  if (ClassOf(child) == L"Static" && !text.empty()) *reinterpret_cast<std::wstring*>(message) += text;
  return TRUE;
}

}  // namespace

bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring BesideTests(const std::wstring& fileName) {
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  // GetModuleFileNameW with a null module gives the running test executable's own path, so its
  // folder is where built companion files are expected.
  return std::filesystem::path(module).parent_path().wstring() + L"\\" + fileName;
}

// Creating temp\qvx1 also creates temp, so both folders named in the values exist. The root ends
// with a backslash, which lets the other paths be appended directly.
SystemValues StartupIn(const TemporaryFolder& folder) {
  std::filesystem::create_directories(folder / L"temp\\qvx1");
  const Text root = FromWide(folder.Path()) + u"\\";
  SystemValues startup;
  startup.executableFolder = root;
  startup.executableFile = root + u"setup.exe";
  startup.temporaryFolder = root + u"temp\\";
  startup.supportFolder = root + u"temp\\qvx1\\";
  startup.commandLineTail = u"/s";
  return startup;
}

// threadId_ is declared before watcher_, so it holds the creating thread's id before Watch starts
// reading it.
MessageBoxWatcher::MessageBoxWatcher() : threadId_(GetCurrentThreadId()), watcher_([this] { Watch(); }) {}

MessageBoxWatcher::~MessageBoxWatcher() {
  stop_.store(true);
  watcher_.join();
}

void MessageBoxWatcher::Watch() {
  while (!stop_.load()) {
    std::vector<HWND> boxes;
    EnumThreadWindows(threadId_, CollectMessageBox, reinterpret_cast<LPARAM>(&boxes));
    for (HWND box : boxes) {
      // seen_ is stored only after caption_ and message_ are filled, so a reader that sees it true
      // also sees both texts.
      if (!seen_.load()) {
        caption_ = WindowText(box);
        EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&message_));
        seen_.store(true);
      }
      // Every box found is clicked, not just the first one. A box that is still open on the next
      // round gets clicked again 20 ms later.
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace quorvex::testing

// Helpers of the tests of the runner's Windows host: a host over a scratch
// setup folder, and a watcher that answers the message boxes this thread
// shows. Registry values and folders come from the shared test support.
#pragma once

#include <windows.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/windows/windows_runner_host.h"
#include "platform/text.h"
#include "platform/wide_text.h"
#include "tests/support/registry_test_key.h"
#include "tests/support/saved_registry_value.h"
#include "tests/support/temporary_folder.h"

namespace quorvex::testing {

using test_support::RegistryValueExists;
using test_support::RegistryValueOverride;
using test_support::TemporaryFolder;

bool FileExists(const std::wstring& path);
// Full path of a file built next to the test executable.
std::wstring BesideTests(const std::wstring& fileName);

// Start-up values of a setup in folder: executable folder = folder\,
// temporary folder = folder\temp\ (created), support folder =
// folder\temp\qvx1\.
SystemValues StartupIn(const TemporaryFolder& folder);

// Watches the calling thread's top-level windows from another thread: the
// first message box it sees is read (caption, message) and closed. Stops
// when destroyed.
class MessageBoxWatcher {
 public:
  MessageBoxWatcher();
  ~MessageBoxWatcher();
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

  // Valid once the call that showed the box has returned.
  bool Seen() const { return seen_.load(); }
  const std::wstring& Caption() const { return caption_; }
  const std::wstring& Message() const { return message_; }

 private:
  void Watch();

  DWORD threadId_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> seen_{false};
  std::wstring caption_, message_;
  std::thread watcher_;
};

}  // namespace quorvex::testing

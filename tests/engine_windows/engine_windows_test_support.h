// Helpers of the tests of the runner's Windows host: registry values set for
// one test and put back afterwards, scratch folders, a host over a scratch
// setup folder, and a watcher that answers the message boxes this thread
// shows.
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

namespace quorvex::testing {

// A registry value set (or deleted, for REG_NONE or no text) for the life of the
// object; the value as it was, or its absence, is restored afterwards.
class RegistryValueOverride {
 public:
  RegistryValueOverride(HKEY root, std::wstring path, REGSAM view, std::wstring name, DWORD type,
                        std::vector<BYTE> data);
  RegistryValueOverride(HKEY root, std::wstring path, REGSAM view, std::wstring name,
                        std::optional<std::wstring> text);
  ~RegistryValueOverride();
  RegistryValueOverride(const RegistryValueOverride&) = delete;
  RegistryValueOverride& operator=(const RegistryValueOverride&) = delete;

 private:
  void Put(DWORD type, const std::vector<BYTE>* data);

  HKEY root_;
  std::wstring path_;
  REGSAM view_;
  std::wstring name_;
  bool hadValue_ = false;
  DWORD oldType_ = 0;
  std::vector<BYTE> oldData_;
};

bool RegistryValueExists(HKEY root, const std::wstring& path, REGSAM view, const std::wstring& name);

// <temporary folder>qvx-<name>-<process id>\, created empty and removed with
// everything in it at the end.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::wstring& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // With a trailing backslash.
  const std::wstring& Path() const { return path_; }
  Text PathText() const;

 private:
  std::wstring path_;
};

bool FileExists(const std::wstring& path);
// Full path of a file built next to the test executable.
std::wstring BesideTests(const std::wstring& fileName);

// Start-up values of a setup in folder: executable folder = folder,
// temporary folder = folder + "temp\" (created), support folder = folder +
// "temp\qvx1\".
SystemValues StartupIn(const ScratchFolder& folder);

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

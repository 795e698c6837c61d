// Helpers for the executor tests on the real machine under Wine: running an
// executor in a frame like the native thread's, replaying the recorded undo
// elements, registry keys and folders named after the test (removed on every
// path), and snapshots of a registry subtree and a folder tree to compare
// the machine before and after.
#pragma once

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "native/executors.h"
#include "platform/registry_key.h"
#include "platform/wide_text.h"
#include "recording_executor_host.h"

namespace quorvex::testing {

// The frame of the native thread around one executor: opening line, steps,
// closing line on success.
inline bool RunExecutor(ExecutorHost& host, TextView command, const std::vector<Text>& fields) {
  const ActionExecutor* executor = FindActionExecutor(command);
  if (executor == nullptr) {
    ADD_FAILURE() << "no executor for " << TextToUtf8(command);
    return false;
  }
  host.WriteLogLine(u"        <" + Text(command) + u">");
  if (!(*executor)(host, fields)) return false;
  host.WriteLogLine(u"        </" + Text(command) + u">");
  return true;
}

// A host whose nested actions run through the executor table.
class MachineHost : public RecordingExecutorHost {
 public:
  explicit MachineHost(BitnessMode bitness = BitnessMode::X64) : RecordingExecutorHost(bitness) {
    SetNestedRunner(RunExecutor);
  }
  bool Run(TextView command, const std::vector<Text>& fields) { return RunExecutor(*this, command, fields); }
  // Undoes every recorded element, newest first, as a replay does; the
  // outcomes in replay order.
  std::vector<UndoOutcome> UndoAll(bool runCompleted = false) {
    std::vector<UndoOutcome> outcomes;
    for (auto element = undo.rbegin(); element != undo.rend(); ++element) {
      outcomes.push_back(UndoOnMachine(*this, *element, runCompleted).outcome);
    }
    return outcomes;
  }
};

// A registry key below Software\QuorvexTests named after the test, deleted
// in both views before and after.
class TestRegistryKey {
 public:
  TestRegistryKey(HKEY root, const std::wstring& name) : root_(root), path_(L"Software\\QuorvexTests\\" + name) {
    Remove();
  }
  ~TestRegistryKey() { Remove(); }
  TestRegistryKey(const TestRegistryKey&) = delete;
  TestRegistryKey& operator=(const TestRegistryKey&) = delete;

  Text Path() const { return FromWide(path_); }
  Text Sub(TextView relative) const { return Path() + u"\\" + Text(relative); }

 private:
  void Remove() {
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
      const RegistryKey parent = RegistryKey::Open(root_, L"Software\\QuorvexTests", KEY_ALL_ACCESS | view);
      if (!parent) continue;
      const std::wstring leaf = path_.substr(path_.rfind(L'\\') + 1);
      RegDeleteTreeW(parent.Get(), leaf.c_str());
      RegDeleteKeyExW(parent.Get(), leaf.c_str(), view, 0);
    }
  }
  HKEY root_;
  std::wstring path_;
};

// Every key and value of a subtree: "key path|value name" -> type and data,
// "key path" -> "" for the keys.
using RegistrySnapshot = std::map<std::wstring, std::pair<DWORD, std::vector<uint8_t>>>;

inline void SnapshotKey(HKEY root, const std::wstring& key, REGSAM view, RegistrySnapshot& snapshot) {
  const RegistryKey opened = RegistryKey::Open(root, key.c_str(), KEY_READ | view);
  if (!opened) return;
  snapshot[key] = {};
  for (DWORD index = 0;; ++index) {
    wchar_t name[16384];
    DWORD nameLength = 16384;
    DWORD type = 0;
    DWORD size = 0;
    if (RegEnumValueW(opened.Get(), index, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    std::vector<uint8_t> data(size);
    nameLength = 16384;
    RegEnumValueW(opened.Get(), index, name, &nameLength, nullptr, &type, data.data(), &size);
    snapshot[key + L"|" + name] = {type, data};
  }
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD nameLength = 256;
    if (RegEnumKeyExW(opened.Get(), index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      break;
    }
    SnapshotKey(root, key + L"\\" + name, view, snapshot);
  }
}

inline RegistrySnapshot TakeRegistrySnapshot(HKEY root, const Text& key, REGSAM view) {
  RegistrySnapshot snapshot;
  SnapshotKey(root, WideCopy(key), view, snapshot);
  return snapshot;
}

// Every entry of a folder tree: relative path -> attributes and content
// ("<folder>" for folders).
using FolderSnapshot = std::map<std::wstring, std::pair<DWORD, std::string>>;

inline FolderSnapshot TakeFolderSnapshot(const Text& folder) {
  FolderSnapshot snapshot;
  const std::filesystem::path root(WideCopy(folder));
  std::error_code error;
  for (auto entry = std::filesystem::recursive_directory_iterator(root, error);
       !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    const std::wstring path = entry->path().wstring();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    std::string content = "<folder>";
    if (!entry->is_directory()) {
      std::ifstream in(entry->path(), std::ios::binary);
      content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    snapshot[path.substr(root.wstring().size())] = {attributes, content};
  }
  return snapshot;
}

inline void WriteFileBytes(const Text& path, const std::string& bytes) {
  std::ofstream(std::filesystem::path(WideCopy(path)), std::ios::binary) << bytes;
}

inline std::string ReadFileBytes(const Text& path) {
  std::ifstream in(std::filesystem::path(WideCopy(path)), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const Text& path) { return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES; }

}  // namespace quorvex::testing

// Helpers for the executor tests on the real machine under Wine: running an
// executor in a frame like the native thread's, replaying the recorded undo
// elements, the engine's text for a test registry key, and file contents.
// Test registry keys and snapshots of the machine come from tests/support.
#pragma once

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "native/executors.h"
#include "platform/registry_key.h"
#include "platform/wide_text.h"
#include "recording_executor_host.h"
#include "tests/support/registry_test_key.h"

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

// The engine's text of a test key's path, or of a key below it.
inline Text KeyPathText(const test_support::TestRegistryKey& key, TextView below = u"") {
  return FromWide(key.Below(WideCopy(below)));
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

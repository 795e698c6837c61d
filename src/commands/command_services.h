// What the command library needs from the machine and from the subsystems
// around it. The start-up sequence provides the real implementations in the
// engine's services at start (the Windows one of the machine:
// windows_command_system.h); tests provide doubles. Commands reach them only
// through their CommandContext.
#pragma once

#include <memory>
#include <vector>

#include "engine/command_context.h"
#include "platform/text.h"

namespace quorvex {

// The machine as the text commands see it.
class CommandSystem {
 public:
  // Keeps the file-system view of the engine's bitness mode in force (on the
  // script thread) until it is destroyed.
  class FileSystemView {
   public:
    virtual ~FileSystemView() = default;
    // The path to open for path in this view: in "Win32" mode on the 64-bit
    // engine a path below the system folder addresses its 32-bit
    // counterpart, as a 32-bit engine's would. Texts shown to the script keep
    // the path as written; only what is opened or tested goes through here.
    virtual Text Path(TextView path) const { return Text(path); }
  };

  virtual ~CommandSystem() = default;

  virtual std::unique_ptr<FileSystemView> EnterFileSystemView(EngineState& engine) = 0;

  // Windows environment references (%NAME%) in text replaced; an undefined
  // reference stays as written.
  virtual Text ExpandEnvironment(TextView text) = 0;
  // The process's environment block: its NAME=VALUE entries in block order.
  virtual std::vector<Text> EnvironmentEntries() = 0;
  // Creates a new empty file with a system-chosen unique name beginning with
  // prefix in folder; its full path, or "" when no file could be created.
  virtual Text CreateTemporaryFile(TextView folder, TextView prefix) = 0;
  // The full path of path (relative segments resolved), or path itself when
  // it cannot be resolved.
  virtual Text FullPathName(TextView path) = 0;
  // Whether a file or folder exists at path.
  virtual bool PathExists(TextView path) = 0;
  // The 8.3 form of an existing path, or "" when the system gives none.
  virtual Text ShortPathName(TextView path) = 0;
  // The name the file system reports for the last component of path (its
  // stored letter case), or "" when nothing is found there.
  virtual Text StoredName(TextView path) = 0;
};

// The native install engine's undo log, as "Set Variable" of NATIVE_LOGGING
// needs it.
class NativeLogControl {
 public:
  virtual ~NativeLogControl() = default;
  // Whether the four native log files at base all exist, or none exists and
  // all four can be created empty.
  virtual bool LogSetUsable(TextView base) = 0;
  virtual bool HasPendingEntries() = 0;
  // Writes the pending entries to the current log base.
  virtual void FlushNativeLog() = 0;
};

// The progress display, refreshed when the script sets PROGRESS or
// PROGRESSTEXT.
class ProgressControl {
 public:
  virtual ~ProgressControl() = default;
  virtual void RefreshProgress(int32_t position, TextView text) = 0;
};

}  // namespace quorvex

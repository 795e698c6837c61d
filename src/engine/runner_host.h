// What the runner needs from the system and from the subsystems around it.
// The Windows engine implements it; tests implement it with recorded calls.
// The seams with a body default to what a first run on a plain machine does,
// so a host overrides only what it provides.
#pragma once

#include <cstdint>

#include "bootstrap/script_image.h"
#include "engine/command_context.h"
#include "engine/text.h"

namespace quorvex {

struct RunnerState;

struct ClockReading {
  int32_t year = 0, month = 0, day = 0;
  int32_t hour = 0, minute = 0, second = 0;
};

// Values of the machine and the command line, read once before the
// predefined variables are given their values.
struct SystemValues {
  Text executableFile;
  Text executableFolder;  // with a trailing backslash
  Text temporaryFolder;   // with a trailing backslash
  Text supportFolder;     // with a trailing backslash
  Text defaultTargetFolder;  // "" on a first run
  Text userName, userCompany;  // registered owner and organisation of Windows
  bool administrator = false;  // runs with administrator rights (elevated)
  bool glass = false;          // desktop composition as the wizard uses it
  bool silent = false;
  Text logPath;
  Text commandLineTail;
  Text sfxPath, sfxFile, gpoPath;  // from "/m=" and "/g="
};

class RunnerHost {
 public:
  virtual ~RunnerHost() = default;

  // Milliseconds since the system started.
  virtual uint64_t TickCount() = 0;
  virtual ClockReading Now() = 0;
  // Short date and time texts in the user's format.
  virtual Text FormatDate(const ClockReading& clock) = 0;
  virtual Text FormatTime(const ClockReading& clock) = 0;
  // Processes the pending window messages.
  virtual void PumpMessages() = 0;
  virtual SystemValues ReadSystemValues() = 0;
  // The runtime-error message box (error icon, wizard caption), shown with
  // the wizard in its waiting state.
  virtual void ShowRuntimeError(TextView message) = 0;
  virtual void SetLogPath(TextView path) = 0;
  virtual void WriteLogLine(TextView line) = 0;

  // The engine message table: the translation of an English message.
  virtual Text EngineMessage(TextView english) { return Text(english); }

  // Initialisation seams, in the order the runner calls them.
  virtual void ResetRunLists() {}     // translation and registration lists
  virtual void ResetComponents() {}
  // Detects an earlier installation and the engine cache; the default is a
  // first run without a cache.
  virtual void BootStrap(const ScriptImage& image);
  // Creates the single-instance marker; false when it exists already.
  virtual bool AcquireSingleInstance() { return true; }
  virtual void DefinePredefinedComponent() {}
  virtual void ApplyPatchSetup() {}
  // Deletes the resume value left by a reboot command under the Run and
  // RunOnce keys of both hives.
  virtual void DeleteResumeEntry(TextView) {}
  virtual void SetInstallerProperty(TextView, TextView) {}
  // Chooses the setup language; false when the user cancelled.
  virtual bool ChooseLanguage() { return true; }

  // Per-line seams.
  // Loads a language's translation lists; returns the language now active.
  virtual Text LoadLanguage(TextView language) { return Text(language); }
  // Moves the engine cache to folder; false when it cannot be moved.
  virtual bool OverrideEngineCache(TextView) { return false; }
  virtual void RemoveOldCacheFolders() {}
  // Recomputes UNINSTALLLINK and ENGINECACHE for the current ALLUSERS.
  virtual void RefreshCachePaths() {}
  virtual void RefreshCaption(TextView /*title*/, bool /*logo*/) {}
  virtual bool ProgressPageUp() { return false; }
  virtual void ShowProgress(TextView /*text*/, int32_t /*position*/) {}
  // In a wizard, the wizard step chooses the next line (moves the program
  // counter) and returns true; false advances as outside a wizard.
  virtual bool AdvanceInWizard(RunnerState&) { return false; }
  virtual void RunPluginCommand(CommandContext&) {}

  // End of the run.
  virtual void ExitScript(bool /*singleInstance*/) {}
  // After the exit-script step: the removable-media check, which may end the
  // process itself.
  virtual void AfterExitScript(int32_t /*exitCode*/) {}
};

}  // namespace quorvex

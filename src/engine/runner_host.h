// What the runner needs from the machine: the clock, the message pump, the
// machine values, the runtime-error box, the execution log, the single
// instance, plug-ins and the end of the run. The Windows engine implements
// it; tests implement it with recorded calls. The parts other subsystems play
// in a run are services of their own (runner_services.h), not part of the
// host. The seams with a body default to what a plain machine does.
#pragma once

#include <cstdint>

#include "engine/command_context.h"
#include "engine/script/script_image.h"
#include "platform/text.h"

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

  // Creates the single-instance marker; false when it exists already.
  virtual bool AcquireSingleInstance() { return true; }
  // Deletes the resume value left by a reboot command under the Run and
  // RunOnce keys of both hives.
  virtual void DeleteResumeEntry(TextView) {}
  // The caption of the engine's message boxes follows TITLE and ZARPLOGO.
  virtual void RefreshCaption(TextView /*title*/, bool /*logo*/) {}
  virtual void RunPluginCommand(CommandContext&) {}

  // End of the run.
  virtual void ExitScript(bool /*singleInstance*/) {}
  // After the exit-script step: the removable-media check, which may end the
  // process itself.
  virtual void AfterExitScript(int32_t /*exitCode*/) {}
};

}  // namespace quorvex

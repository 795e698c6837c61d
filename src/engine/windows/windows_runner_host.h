// The runner's host on Windows: the clock and its texts in the user's
// formats, the message pump, the machine values of the predefined
// variables, the runtime-error message box, the execution log, the
// single-instance marker, the clean-up of resume entries and plug-in
// commands. The wizard, language and engine-cache seams keep the defaults
// of RunnerHost until their subsystems provide them.
#pragma once

#include <windows.h>

#include "engine/command_context.h"
#include "engine/runner_host.h"
#include "engine/windows/single_instance.h"
#include "engine/workers/waiting_display.h"
#include "platform/text.h"

namespace quorvex {

class WindowsRunnerHost : public RunnerHost, public WaitingDisplay {
 public:
  // startup holds what the start-up sequence worked out (folders, switches,
  // log path); the host adds what it reads from the machine. The execution
  // log follows startup.logPath from here on.
  // Until the wizard exists it is also the waiting display the start-up
  // sequence provides to the engine's services.
  WindowsRunnerHost(SystemValues startup, EngineState& engine);
  WindowsRunnerHost(const WindowsRunnerHost&) = delete;
  WindowsRunnerHost& operator=(const WindowsRunnerHost&) = delete;

  uint64_t TickCount() override;
  ClockReading Now() override;
  Text FormatDate(const ClockReading& clock) override;
  Text FormatTime(const ClockReading& clock) override;
  void PumpMessages() override;
  SystemValues ReadSystemValues() override;
  void ShowRuntimeError(TextView message) override;
  void SetLogPath(TextView path) override;
  void WriteLogLine(TextView line) override;

  bool AcquireSingleInstance() override;
  void DeleteResumeEntry(TextView valueName) override;
  void RefreshCaption(TextView title, bool logo) override;
  void RunPluginCommand(CommandContext& context) override;
  void ExitScript(bool singleInstance) override;

  void* PageWindow() override { return OwnerWindow(); }
  void* ApplicationWindow() override { return nullptr; }
  void ShowSetupCancelled() override;

  // The caption of the engine's message boxes for the title and logo flag
  // the runner last handed over.
  Text Caption() const;
  // The window that owns message boxes and what plug-ins show: none until
  // the wizard shows a page.
  HWND OwnerWindow() const { return nullptr; }

 private:
  // plugin_command.cpp
  Text DataFolder() const;
  void ReportMissingPluginLibrary(CommandContext& context, const Text& libraryPath);

  SystemValues startup_;
  EngineState& engine_;
  Text title_;
  bool logo_ = false;
  SingleInstanceMarker marker_;
};

}  // namespace quorvex

#include "engine/windows/windows_runner_host.h"

#include <utility>

#include "engine/execution_log.h"
#include "engine/variables.h"
#include "engine/windows/clock_windows.h"
#include "engine/windows/engine_message_box.h"
#include "engine/windows/resume_entries.h"
#include "engine/windows/system_values_windows.h"
#include "engine/windows/wizard_caption.h"
#include "engine/workers/cancel_rules.h"

namespace quorvex {

WindowsRunnerHost::WindowsRunnerHost(SystemValues startup, EngineState& engine)
    : startup_(std::move(startup)), engine_(engine) {
  ExecutionLog().SetPath(startup_.logPath);
}

void WindowsRunnerHost::ShowSetupCancelled() {
  ShowEngineMessageBox(OwnerWindow(), EngineMessage(kSetupCancelledMessage), Caption(), MB_OK | MB_ICONERROR);
}

uint64_t WindowsRunnerHost::TickCount() { return GetTickCount64(); }

ClockReading WindowsRunnerHost::Now() { return LocalClock(); }

Text WindowsRunnerHost::FormatDate(const ClockReading& clock) { return FormatUserShortDate(clock); }

Text WindowsRunnerHost::FormatTime(const ClockReading& clock) { return FormatUserTime(clock); }

// Handles what is queued for this thread and returns. A quit request is
// posted again once the queue is empty, so the loop it was meant for still
// sees it.
void WindowsRunnerHost::PumpMessages() {
  MSG message;
  bool quit = false;
  WPARAM quitCode = 0;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = true;
      quitCode = message.wParam;
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

SystemValues WindowsRunnerHost::ReadSystemValues() {
  SystemValues values = startup_;
  RegisteredUser user = ReadRegisteredUser();
  values.userName = std::move(user.owner);
  values.userCompany = std::move(user.organization);
  values.administrator = RunsAsAdministrator();
  values.glass = DesktopGlassEnabled();
  // The bootstrap step chooses the target folder of a first run.
  values.defaultTargetFolder.clear();
  return values;
}

void WindowsRunnerHost::ShowRuntimeError(TextView message) {
  if (engine_.silent) return;
  ShowEngineMessageBox(OwnerWindow(), message, Caption(), MB_OK | MB_ICONERROR);
}

void WindowsRunnerHost::SetLogPath(TextView path) { ExecutionLog().SetPath(path); }

void WindowsRunnerHost::WriteLogLine(TextView line) { ExecutionLog().WriteLogLine(line); }

// The marker is named after the revision the bootstrap step has published.
// A marker that cannot be created at all does not stop the setup: only a
// marker that exists means another run.
bool WindowsRunnerHost::AcquireSingleInstance() {
  const Text path = SingleInstanceMarkerPath(startup_.temporaryFolder, GetVariable(u"REVISIONCODE"));
  return marker_.Acquire(path) != SingleInstanceMarker::Outcome::AlreadyRunning;
}

void WindowsRunnerHost::DeleteResumeEntry(TextView valueName) { DeleteResumeEntries(valueName); }

void WindowsRunnerHost::RefreshCaption(TextView title, bool logo) {
  title_.assign(title);
  logo_ = logo;
}

Text WindowsRunnerHost::Caption() const { return WizardCaption(title_, logo_); }

// Only a single-instance run holds a marker; releasing deletes it.
void WindowsRunnerHost::ExitScript(bool /*singleInstance*/) { marker_.Release(); }

}  // namespace quorvex

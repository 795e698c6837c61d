// The entry of qvxstub: the mode of the process is decided from the command
// line first, and only that mode's work runs.
#include <windows.h>

#include "bootstrap/command_line.h"
#include "bootstrap/startup_failure.h"
#include "bootstrap/startup_sequence.h"
#include "media/out_of_process_extraction.h"

namespace quorvex {

namespace {

int Run() {
  const std::vector<Text> arguments = ProcessArguments();
  const StartMode mode = DecideStartMode(arguments);
  switch (mode.kind) {
    case StartMode::Kind::OutOfProcessExtraction:
      return RunOutOfProcessExtraction(mode.requestPath);
    case StartMode::Kind::Setup:
      break;
  }
  return RunSetup(arguments);
}

}  // namespace

}  // namespace quorvex

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    return quorvex::Run();
  } catch (...) {
    return quorvex::kExitUnhandledError;
  }
}

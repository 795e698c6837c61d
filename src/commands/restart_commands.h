// "Reboot Computer", "Reboot and Resume" and "Reboot and Login": the resume
// entry (RunOnce or Run) for the next start, then Windows is asked to
// restart and the script run ends.
#pragma once

#include "engine/command_context.h"

namespace quorvex {

// How the engine asks Windows to restart. The Windows engine's own one is
// used unless the engine's services lend another (tests, where a restart
// would end the test itself).
class SystemRestart {
 public:
  virtual ~SystemRestart() = default;
  // Enables the shutdown privilege and asks for the restart; the system's
  // code when it refused, 0 when the restart is under way.
  virtual uint32_t RequestRestart() = 0;
};

void RunRebootComputer(CommandContext& context);
void RunRebootAndResume(CommandContext& context);
void RunRebootAndLogin(CommandContext& context);

}  // namespace quorvex

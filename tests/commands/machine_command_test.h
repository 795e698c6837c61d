// The fixture of command tests that act on the real machine under Wine: the
// system calls of the engine, a silent run, and no cancel or abort pending.
#pragma once

#include "command_test_support.h"
#include "commands/windows_command_system.h"

namespace quorvex::testing {

class MachineCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    engine.services.Provide<CommandSystem>(&WindowsCommandSystem());
    engine.silent = true;
    Set(u"ZARP_IsCancelled", u"FALSE");
    Set(u"ABORTONERROR", u"FALSE");
    Set(u"ABORTEDONERROR", u"FALSE");
  }
};

}  // namespace quorvex::testing

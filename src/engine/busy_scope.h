// The engine's busy flag, set while a command waits for its worker or
// refreshes the progress display, so the timer of the page on screen knows a
// command is at work; put back on every way out, errors included.
#pragma once

#include "engine/command_context.h"

namespace quorvex {

class BusyScope {
 public:
  explicit BusyScope(EngineState& engine) : engine_(engine), previous_(engine.busy) { engine_.busy = true; }
  ~BusyScope() { engine_.busy = previous_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  EngineState& engine_;
  bool previous_;
};

}  // namespace quorvex

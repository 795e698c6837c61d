// The taskbar button's state. It follows PROGRESSMODE ("MARQUEE" runs
// without a position, "ERROR" is red, "PAUSE" is yellow); around a message
// box or a folder picker the alert turns it paused, or red for an error, and
// puts the script's mode back afterwards.
#pragma once

#include <optional>

#include "platform/text.h"

namespace quorvex {

enum class TaskbarState : uint8_t { Normal, Indeterminate, Error, Paused };

TaskbarState TaskbarStateOf(TextView progressMode);

// SetTaskbarAlert's memory: the mode saved by the first alert (a stack of
// depth one: a second alert while one is on keeps what the first saved) and
// the last on/error pair, which a restore applies again.
class TaskbarAlert {
 public:
  // Sets PROGRESSMODE for the alert and returns the state the taskbar
  // button should show now. restore: apply the last on/error pair again
  // instead of on and error.
  TaskbarState Set(bool on, bool error, bool restore = false);

 private:
  std::optional<Text> savedMode_;
  bool lastOn_ = false;
  bool lastError_ = false;
};

}  // namespace quorvex

/*
 * Maps PROGRESSMODE text to a taskbar state. During an alert it switches that variable to PAUSE or
 * ERROR, saving the script's mode once and writing it back when the alert ends.
 */
#include "wizard/taskbar_alert.h"

#include "engine/variables.h"

namespace quorvex {
namespace {

constexpr TextView kProgressMode = u"PROGRESSMODE";
constexpr TextView kOrigin = u"Taskbar Alert";

}  // namespace

TaskbarState TaskbarStateOf(TextView progressMode) {
  if (progressMode == u"MARQUEE") return TaskbarState::Indeterminate;
  if (progressMode == u"ERROR") return TaskbarState::Error;
  if (progressMode == u"PAUSE") return TaskbarState::Paused;
  // Any other text, including empty text or a different letter case, shows as Normal.
  return TaskbarState::Normal;
}

TaskbarState TaskbarAlert::Set(bool on, bool error, bool restore) {
  if (restore) {
    on = lastOn_;
    error = lastError_;
  }
  lastOn_ = on;
  lastError_ = error;
  if (on) {
    if (!savedMode_) savedMode_ = GetVariable(kProgressMode);
    SetVariable(kProgressMode, error ? u"ERROR" : u"PAUSE", kOrigin);
  } else if (savedMode_) {
    SetVariable(kProgressMode, *savedMode_, kOrigin);
    savedMode_.reset();
  }
  return TaskbarStateOf(GetVariable(kProgressMode));
}

}  // namespace quorvex

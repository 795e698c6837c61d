// The page's taskbar button through the shell's taskbar list: its progress
// state and value. Created on first use and kept; where the system has no
// taskbar list every call does nothing.
#pragma once

#include <windows.h>

#include <shobjidl.h>

#include <cstdint>
#include <optional>

#include "platform/com_scope.h"
#include "wizard/taskbar_alert.h"

namespace quorvex {

class WindowsTaskbar {
 public:
  void ShowState(HWND window, TaskbarState state);
  void ShowValue(HWND window, uint64_t value, uint64_t maximum);
  // Whether the taskbar list could be created.
  bool Available();

 private:
  std::optional<ComScope> com_;
  ComReference<ITaskbarList3> list_;
  bool tried_ = false;
};

}  // namespace quorvex

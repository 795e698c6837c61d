// The lists "Create Shortcut" fills at recording time for the pinning
// facility, which pins and unpins them when "Apply Changes" runs, and the
// shortcut list that the engine cache keeps. Filled only here; one
// process-wide object, like the action plan.
#pragma once

#include <vector>

#include "platform/text.h"

namespace quorvex {

struct TPinLists {
  // Each entry is the shortcut's path (folder, "\", name, ".lnk"); each list
  // is named after the shortcut parameter whose flag (the part after its
  // "|") puts the path there.
  std::vector<Text> taskbar;            // folder flag
  std::vector<Text> startMenu;          // target flag
  std::vector<Text> workingFolderFlag;  // working folder flag
  std::vector<Text> iconIndexValue;     // path "|" the icon index's value, when it has one
  std::vector<Text> iconFileFlag;       // icon file flag
  // path "|" the show command's value "|" target, when that value is given
  std::vector<Text> shortcuts;

  // Whether the system can pin: only then are the icon lists filled.
  bool pinningSupported = true;

  void Clear();
};

// The process-wide lists.
TPinLists& PinLists();

}  // namespace quorvex

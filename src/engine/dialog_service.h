// The wizard's dialog registry as the engine and the commands see it: the
// start-up sequence registers every dialog of the script, the dialog
// commands bind a page before showing it and unbind the one before, and the
// run's end stops them all. The wizard provides it through EngineServices.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace quorvex {

class DialogService {
 public:
  virtual ~DialogService() = default;

  // Remembers the support folder (which holds the definitions) and starts
  // with no dialogs.
  virtual void StartDialogs(TextView supportFolder) = 0;
  // Loads the definition at path for the dialog key (the index of its
  // "Display Dialog" line as decimal text): its window handle, or -1 when
  // the page could not be made (it is tried again when it is wanted).
  virtual intptr_t RegisterDialog(TextView key, TextView definitionPath) = 0;
  virtual void BindDialog(TextView key) = 0;
  virtual void UnbindDialog(TextView key) = 0;
  // Destroys every page.
  virtual void StopDialogs() = 0;
};

}  // namespace quorvex

// qvxbuild --print-dialog: a dialog definition (compiled, or text) printed
// in the text form, with ANSI strings decoded in this machine's ANSI code
// page as the engine decodes them.
#pragma once

#include <vector>

#include "platform/text.h"

namespace quorvex::builder {

struct DialogPrint {
  bool succeeded = false;
  Text text;                   // the definition's text form, lines ending with "\n"
  std::vector<Text> messages;  // faults, "<file>(<line>): <message>" for text
};

DialogPrint PrintDialogFile(const Text& path);

}  // namespace quorvex::builder

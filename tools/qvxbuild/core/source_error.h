// A fault in the author's script source, located by file and line.
#pragma once

#include <string>
#include <vector>

#include "platform/text.h"

namespace quorvex::builder {

struct SourceError {
  Text file;     // as the author named it (the main script as given, includes below its folder)
  int line = 0;  // one-based; 0 when the fault belongs to no line
  Text message;
};

// "<file>(<line>): <message>", or "<file>: <message>" without a line.
Text FormatSourceError(const SourceError& error);

}  // namespace quorvex::builder

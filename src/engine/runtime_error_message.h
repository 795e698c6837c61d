// The text of the message that ends a run when an error escapes a line: the
// heading, the source file and line the script line came from, and the
// error's own message.
#pragma once

#include "engine/script/script_image.h"
#include "platform/text.h"

namespace quorvex {

inline constexpr TextView kRuntimeErrorHeading = u"Runtime error in setup script:";

// heading (translated by the caller), CR CR, "Source File: " and the file
// name without folder and extension, CR, "Line Number: " and the one-based
// line, CR CR, and the error's message.
Text RuntimeErrorMessage(TextView heading, const SourcePosition& position, TextView errorMessage);

// "C:\Scripts\setup.qvs" -> "setup".
Text FileBaseName(TextView path);

}  // namespace quorvex

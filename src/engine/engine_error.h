// Errors that end a script run: malformed script values and internal faults.
// Machine failures never throw; commands report them through result values.
// The runner turns an EEngineError that escapes a command into its
// runtime-error message, so the message is the user-facing text.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/text.h"

namespace quorvex {

class EEngineError : public std::runtime_error {
 public:
  explicit EEngineError(const std::string& messageUtf8) : std::runtime_error(messageUtf8) {}
  explicit EEngineError(TextView message) : std::runtime_error(TextToUtf8(message)) {}
  Text Message() const { return Utf8ToText(what()); }
};

// A text that had to be a number was not one (or did not fit).
class EConvertError : public EEngineError {
 public:
  using EEngineError::EEngineError;
  static EConvertError NotAnInteger(TextView text) {
    return EConvertError("'" + TextToUtf8(text) + "' is not a valid integer value");
  }
};

// The compiled script behind the engine is damaged or incomplete.
class EScriptReadError : public EEngineError {
 public:
  using EEngineError::EEngineError;
};

}  // namespace quorvex

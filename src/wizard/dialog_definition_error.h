// A dialog definition that cannot be read. The message says what is wrong
// and where (the byte offset in the file or in its form stream, and the
// object and property being read), so an author can find the fault.
#pragma once

#include "engine/engine_error.h"

namespace quorvex {

class EDialogDefinitionError : public EEngineError {
 public:
  using EEngineError::EEngineError;
};

}  // namespace quorvex

// A dialog definition file as the engine reads it: the form resource found
// in its container, read into the object tree of the form and its controls.
#pragma once

#include <string_view>

#include "wizard/dialog_definition_error.h"
#include "wizard/form_tree.h"

namespace quorvex {

// Throws EDialogDefinitionError naming the fault and where it is.
FormObject ReadDialogDefinition(std::string_view fileBytes);

}  // namespace quorvex

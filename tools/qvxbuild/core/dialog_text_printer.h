// Prints the object tree of a dialog as its text form, in the layout form
// files have always had: two blanks of indentation per level, long strings
// cut into "+" joined parts, lists and binary data opened on their own lines.
// Compiling the printed text gives CanonicalDialogTree of the tree.
#pragma once

#include "engine/engine_error.h"
#include "platform/text.h"
#include "wizard/form_tree.h"

namespace quorvex::builder {

// A value the text form cannot carry: a float that is not a finite number.
// The message names the object and the property.
class EDialogPrintError : public EEngineError {
 public:
  using EEngineError::EEngineError;
};

// Lines end with "\n". ANSI strings are decoded with decodeAnsi; characters
// outside printable ASCII are written as #N codes, so the text is ASCII.
Text PrintDialogText(const FormObject& root, AnsiDecoder decodeAnsi);

}  // namespace quorvex::builder

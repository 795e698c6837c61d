// Writes the object tree of a form as a binary form stream, and as the
// dialog definition file the engine reads: a 32-bit resource file whose one
// RCDATA resource, named after the form's class in upper case, is that
// stream. Values are written with the type each carries, so a tree read from
// a stream is written back as the same bytes.
#pragma once

#include <string>

#include "wizard/form_tree.h"

namespace quorvex::builder {

// A tree that no stream can carry (a name over 255 bytes, a short string
// over 255 bytes, an integer outside its type's range, a type tag that is
// not a value) throws EEngineError.
std::string WriteFormStream(const FormObject& root);
std::string WriteDialogDefinition(const FormObject& root);

}  // namespace quorvex::builder

// A dialog definition as an author hands it to the builder: the text form
// (UTF-8, or UTF-16 with a byte-order mark), or a definition that is already
// compiled (a resource file, or a bare form stream).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvxbuild/core/source_error.h"
#include "wizard/form_tree.h"

namespace quorvex::builder {

// True for bytes that start like a compiled definition rather than text.
bool IsCompiledDialog(std::string_view bytes);

// The tree of a dialog source: a compiled one read as the engine reads it, a
// text one compiled. Faults are appended to errors (with file, and the line
// for text) and the result is then empty.
std::optional<FormObject> ReadDialogSource(std::string_view bytes, const Text& file, std::vector<SourceError>& errors);

// The definition file the engine reads for a dialog source, checked by
// reading it back the way the engine will.
std::optional<std::string> CompileDialogSource(std::string_view bytes, const Text& file,
                                               std::vector<SourceError>& errors);

}  // namespace quorvex::builder

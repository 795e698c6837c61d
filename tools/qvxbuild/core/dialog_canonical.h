// The choices the text form leaves to the compiler, in one place: which
// integer width and which string type a value gets. Text written from any
// tree and compiled again gives the tree CanonicalDialogTree describes, so a
// form can be printed, edited and compiled without surprises.
#pragma once

#include "wizard/form_tree.h"

namespace quorvex::builder {

// The narrowest of Int8, Int16, Int32 and Int64 that holds value.
FormValueType IntegerWidthFor(int64_t value);
FormValue CanonicalInteger(int64_t value);
// Text of ASCII characters only: String (up to 255 characters) or LString;
// anything else WString.
FormValue CanonicalString(const Text& text);

// What compiling the printed text of root gives: integers, child positions
// and collection orders at their narrowest width; every string decoded
// (ANSI through decodeAnsi) and stored as CanonicalString says; a Double as
// the Extended of the same value; identifiers spelled True, False or nil
// (in any case) as those values; filer flags as the text can say them
// (inherited, else inline, and a child position).
FormObject CanonicalDialogTree(const FormObject& root, AnsiDecoder decodeAnsi);

}  // namespace quorvex::builder

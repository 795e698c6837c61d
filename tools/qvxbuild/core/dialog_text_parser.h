// Compiles the text form of a dialog definition into its object tree:
//
//   object WelcomePage: TForm
//     Caption = 'Welcome to ' + #36'TITLE'#36
//     Font.Height = -11
//     object NextButton: TButton
//       Tag = 1
//     end
//   end
//
// Integers get their narrowest width and strings their type by content, as
// dialog_canonical.h says; floats are Extended unless a suffix names Single
// (s), Currency (c) or Date (d). The same limits as the engine's reader apply
// (nesting depth, number of objects and values, 255-byte names), so what
// compiles can be read.
#pragma once

#include "platform/text.h"
#include "qvxbuild/core/dialog_text_lexer.h"
#include "wizard/form_tree.h"

namespace quorvex::builder {

// Throws DialogTextError at the first fault.
FormObject ParseDialogText(TextView source);

}  // namespace quorvex::builder

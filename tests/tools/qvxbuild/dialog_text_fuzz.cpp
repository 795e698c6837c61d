// The dialog text compiler on arbitrary text: it either reports a fault with
// a message and a place, or gives a tree that the builder writes as a
// definition the engine's reader reads back unchanged, and that prints as
// text compiling to the same tree.
#include "fuzz_input.h"
#include "qvxbuild/core/dialog_stream_writer.h"
#include "qvxbuild/core/dialog_text_parser.h"
#include "qvxbuild/core/dialog_text_printer.h"
#include "wizard/dialog_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvex;
  FormObject tree;
  try {
    tree = builder::ParseDialogText(fuzz::TextOf(data, size));
  } catch (const builder::DialogTextError& error) {
    if (error.message.empty() || error.line < 1 || error.column < 1) __builtin_trap();
    return 0;
  }
  if (ReadDialogDefinition(builder::WriteDialogDefinition(tree)) != tree) __builtin_trap();
  // Compiled values are all finite and canonical: printing them never fails
  // and compiles to the same tree.
  if (builder::ParseDialogText(builder::PrintDialogText(tree, fuzz::Latin1Text)) != tree) __builtin_trap();
  return 0;
}

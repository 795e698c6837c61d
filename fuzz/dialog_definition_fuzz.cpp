// The dialog definition reader on arbitrary bytes: it either throws
// EDialogDefinitionError or returns a tree, and every tree it returns is one
// the builder can write back (giving the same tree when read again) and
// print as text that compiles to the tree's canonical form.
#include "fuzz_input.h"
#include "qvxbuild/core/dialog_canonical.h"
#include "qvxbuild/core/dialog_stream_writer.h"
#include "qvxbuild/core/dialog_text_parser.h"
#include "qvxbuild/core/dialog_text_printer.h"
#include "wizard/dialog_definition.h"
#include "wizard/form_stream_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvex;
  FormObject tree;
  try {
    tree = ReadDialogDefinition(fuzz::Bytes(data, size));
  } catch (const EDialogDefinitionError& error) {
    if (std::string_view(error.what()).empty()) __builtin_trap();
    return 0;
  }
  if (ReadFormStream(builder::WriteFormStream(tree)) != tree) __builtin_trap();
  try {
    const Text text = builder::PrintDialogText(tree, fuzz::Latin1Text);
    if (builder::ParseDialogText(text) != builder::CanonicalDialogTree(tree, fuzz::Latin1Text)) __builtin_trap();
  } catch (const builder::EDialogPrintError&) {
    // a float that is not a finite number has no text form
  }
  return 0;
}

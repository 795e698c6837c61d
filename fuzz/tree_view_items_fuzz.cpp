// The tree data of a tree view on arbitrary bytes, read with both text
// widths: either an error that says what is wrong or nodes no deeper than a
// page shows.
#include <algorithm>

#include "fuzz_input.h"
#include "wizard/dialog_definition_error.h"
#include "wizard/tree_view_items.h"

namespace {

size_t Depth(const std::vector<quorvex::TreeNodeDesign>& nodes) {
  size_t deepest = 0;
  for (const auto& node : nodes) deepest = std::max(deepest, 1 + Depth(node.children));
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvex;
  for (const TreeTextWidth width : {TreeTextWidth::Ansi, TreeTextWidth::Utf16}) {
    try {
      const std::vector<TreeNodeDesign> nodes = DecodeTreeNodes(fuzz::Bytes(data, size), width, fuzz::Latin1Text);
      if (Depth(nodes) > 66) __builtin_trap();
    } catch (const EDialogDefinitionError& error) {
      if (std::string_view(error.what()).empty()) __builtin_trap();
    }
  }
  return 0;
}

// The nodes a tree view was designed with, as its definition streams them
// (the "Items.Data" property, ANSI texts, or "Items.NodeData", UTF-16 texts):
// a 32-bit count of top-level nodes, then each node depth first as a 32-bit
// record size, its image, selected-image, state-image and overlay indexes,
// a 32-bit data word, its child count, a one-byte text length and the text,
// followed by its children.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "wizard/form_tree.h"

namespace quorvex {

struct TreeNodeDesign {
  Text text;
  int32_t imageIndex = -1;
  int32_t selectedIndex = -1;
  int32_t stateIndex = -1;
  int32_t overlayIndex = -1;
  std::vector<TreeNodeDesign> children;

  bool operator==(const TreeNodeDesign&) const = default;
};

enum class TreeTextWidth { Ansi, Utf16 };

// The nodes of the tree data. A count or size that does not fit the bytes,
// a tree nested deeper than a page can show, or bytes left over throw an
// EDialogDefinitionError that says what is wrong and at which byte.
std::vector<TreeNodeDesign> DecodeTreeNodes(std::string_view bytes, TreeTextWidth width, AnsiDecoder decodeAnsi);

// The design nodes of a tree view object: from "Items.NodeData" or
// "Items.Data", whichever it streams; none when it has neither.
std::vector<TreeNodeDesign> TreeNodesOf(const FormObject& treeView, AnsiDecoder decodeAnsi);

}  // namespace quorvex

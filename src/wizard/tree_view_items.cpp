/*
 * Decodes a tree view's stored items into nested TreeNodeDesign values. The bytes hold a top-level
 * count, then node records depth-first: each record's fixed fields and text, then its own children
 * before the next sibling. TreeDataReader walks them with a single cursor, recursing through
 * ReadSiblings and ReadNode. DecodeTreeNodes turns its faults into EDialogDefinitionError, and
 * TreeNodesOf picks the property that holds the bytes.
 */
#include "wizard/tree_view_items.h"

#include <string>

#include "wizard/dialog_definition_error.h"
#include "wizard/form_byte_cursor.h"

namespace quorvex {
namespace {

// Five 32-bit fields and the text length byte.
constexpr size_t kFixedNodeBytes = 4 * 6 + 1;
// The record size field plus the fixed bytes. A node with text "Root" stores size 33 in UTF-16 (25
// + 8) and takes 37 bytes; in ANSI it stores 29 and takes 33.
constexpr size_t kNodeRecordMinimum = 4 + kFixedNodeBytes;
// Deeper than any page shows; keeps a hostile stream from exhausting the stack.
constexpr int kDeepestLevel = 64;

class TreeDataReader {
 public:
  TreeDataReader(std::string_view bytes, TreeTextWidth width, AnsiDecoder decodeAnsi)
      : cursor_(bytes), width_(width), decodeAnsi_(decodeAnsi) {}

  std::vector<TreeNodeDesign> ReadAll() {
    std::vector<TreeNodeDesign> nodes = ReadSiblings(ReadCount("the count of top-level nodes"), 0);
    // Bytes left after the last node mean the counts and the data disagree.
    if (!cursor_.AtEnd()) cursor_.Fail(std::to_string(cursor_.Remaining()) + " bytes follow the last node");
    return nodes;
  }

 private:
  uint32_t ReadCount(std::string_view what) {
    const size_t at = cursor_.Position();
    const uint32_t count = cursor_.ReadUInt32(what);
    // Every node takes at least a record's fixed bytes, so a count the rest
    // cannot hold is damage, found before anything is reserved.
    if (count > cursor_.Remaining() / kNodeRecordMinimum) {
      // With 100 bytes left, at most 3 records fit (100 / 29), so a count of 4 fails at the
      // count's own offset.
      FormByteCursor::FailAt(at, std::string(what) + " is " + std::to_string(static_cast<int32_t>(count)) +
                                     ", more than the " + std::to_string(cursor_.Remaining()) + " bytes left can hold");
    }
    return count;
  }

  std::vector<TreeNodeDesign> ReadSiblings(uint32_t count, int level) {
    // Top-level nodes are level 0. The check runs before the count is used, even when the count is
    // zero.
    if (level > kDeepestLevel) cursor_.Fail("the nodes are nested more than " + std::to_string(kDeepestLevel) + " levels deep");
    std::vector<TreeNodeDesign> nodes;
    nodes.reserve(count);
    for (uint32_t i = 0; i < count; ++i) nodes.push_back(ReadNode(level));
    return nodes;
  }

  TreeNodeDesign ReadNode(int level) {
    const size_t start = cursor_.Position();
    const uint32_t size = cursor_.ReadUInt32("a node's record size");
    TreeNodeDesign node;
    node.imageIndex = static_cast<int32_t>(cursor_.ReadUInt32("a node's image index"));
    node.selectedIndex = static_cast<int32_t>(cursor_.ReadUInt32("a node's selected image index"));
    node.stateIndex = static_cast<int32_t>(cursor_.ReadUInt32("a node's state image index"));
    node.overlayIndex = static_cast<int32_t>(cursor_.ReadUInt32("a node's overlay index"));
    // The data field is read past and kept nowhere.
    cursor_.ReadUInt32("a node's data");
    const size_t countAt = cursor_.Position();
    const uint32_t childCount = cursor_.ReadUInt32("a node's child count");
    const uint8_t length = cursor_.ReadByte("a node's text length");
    const size_t charBytes = width_ == TreeTextWidth::Utf16 ? 2 : 1;
    // The size must match the text length exactly. It is checked before any text is read, so a
    // record whose size disagrees fails at its own start.
    if (size != kFixedNodeBytes + length * charBytes) {
      FormByteCursor::FailAt(start, "a node's record size is " + std::to_string(static_cast<int32_t>(size)) +
                                        " where its text of " + std::to_string(length) + " characters needs " +
                                        std::to_string(kFixedNodeBytes + length * charBytes));
    }
    const std::string_view text = cursor_.ReadBytes(length * charBytes, "a node's text");
    if (width_ == TreeTextWidth::Utf16) {
      for (size_t i = 0; i < length; ++i) {
        // Little-endian code units: bytes 0x41 0x00 give u'A'.
        node.text += static_cast<char16_t>(static_cast<uint8_t>(text[2 * i]) | (static_cast<uint8_t>(text[2 * i + 1]) << 8));
      }
    } else {
      node.text = decodeAnsi_(text);
    }
    // The same bound as ReadCount, taken after the text so that the fault can name the node.
    if (childCount > cursor_.Remaining() / kNodeRecordMinimum) {
      FormByteCursor::FailAt(countAt, "the node \"" + TextToUtf8(node.text) + "\" claims " +
                                          std::to_string(static_cast<int32_t>(childCount)) + " children, more than the " +
                                          std::to_string(cursor_.Remaining()) + " bytes left can hold");
    }
    node.children = ReadSiblings(childCount, level + 1);
    return node;
  }

  FormByteCursor cursor_;
  TreeTextWidth width_;
  AnsiDecoder decodeAnsi_;
};

}  // namespace

std::vector<TreeNodeDesign> DecodeTreeNodes(std::string_view bytes, TreeTextWidth width, AnsiDecoder decodeAnsi) {
  try {
    return TreeDataReader(bytes, width, decodeAnsi).ReadAll();
  } catch (const FormByteFault& fault) {
    // The offset counts from the start of the tree data, not from the start of the file.
    throw EDialogDefinitionError("the tree data is damaged at byte " + std::to_string(fault.offset) + ": " + fault.what);
  }
}

std::vector<TreeNodeDesign> TreeNodesOf(const FormObject& treeView, AnsiDecoder decodeAnsi) {
  // Items.NodeData (UTF-16) is tried before Items.Data (ANSI). A property that is absent or not
  // binary is passed over, and with neither present the tree is empty.
  for (const auto& [name, width] : {std::pair{TextView(u"Items.NodeData"), TreeTextWidth::Utf16},
                                    std::pair{TextView(u"Items.Data"), TreeTextWidth::Ansi}}) {
    const FormValue* data = treeView.FindProperty(name);
    if (data != nullptr && data->type == FormValueType::Binary) return DecodeTreeNodes(data->bytes, width, decodeAnsi);
  }
  return {};
}

}  // namespace quorvex

// The nodes of a tree view's design data: both text widths, nesting and the
// image indexes read back from hand-made bytes, and every kind of damage
// refused with the byte where it was found.
#include <gtest/gtest.h>

#include <string>

#include "wizard/dialog_definition_error.h"
#include "wizard/tree_view_items.h"

namespace quorvex {
namespace {

// Passed to the decoder for ANSI texts: each byte becomes the character of the same value, so
// texts below U+0100 come back unchanged.
Text Latin1(std::string_view bytes) {
  Text text;
  for (char c : bytes) text += static_cast<char16_t>(static_cast<uint8_t>(c));
  return text;
}

void PutU32(std::string& out, uint32_t value) {
  // Writes the value little-endian, low byte first, the order the decoder reads.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One node record as the form writes it; its children follow it.
std::string Node(std::u16string_view text, int32_t image, int32_t stateIndex, uint32_t children, TreeTextWidth width,
                 int sizeAdjustment = 0) {
  // A character takes one byte in ANSI data and two in UTF-16 data.
  const size_t charBytes = width == TreeTextWidth::Utf16 ? 2 : 1;
  std::string out;
  // The size counts what follows it: six 4-byte fields and the length byte make 25. So "abc" in
  // ANSI gives 28, and a size adjustment of 7 gives the 35 that the damage test expects.
  PutU32(out, static_cast<uint32_t>(25 + text.size() * charBytes + sizeAdjustment));
  PutU32(out, static_cast<uint32_t>(image));
  PutU32(out, static_cast<uint32_t>(image + 1));
  PutU32(out, static_cast<uint32_t>(stateIndex));
  // The fields run image, selected (image + 1), state, overlay, data word, then the child count.
  PutU32(out, static_cast<uint32_t>(-1));
  PutU32(out, 0xDEADBEEF);  // the data word a designer leaves behind
  PutU32(out, children);
  // The length byte counts characters, not bytes, so 255 characters is the most a node can carry.
  out += static_cast<char>(text.size());
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    // UTF-16 characters go low byte first.
    if (charBytes == 2) out += static_cast<char>(c >> 8);
  }
  return out;
}

// The count of top-level nodes that opens the data.
std::string Count(uint32_t count) {
  std::string out;
  PutU32(out, count);
  return out;
}

TEST(TreeViewItems, NestedNodesKeepTheirTextsIndexesAndOrderInBothWidths) {
  for (const TreeTextWidth width : {TreeTextWidth::Ansi, TreeTextWidth::Utf16}) {
    // The ANSI round keeps to characters that the byte-to-character decoder can give back; the
    // UTF-16 round adds characters beyond one byte.
    const std::u16string accented = width == TreeTextWidth::Utf16 ? u"Kl\u00e4nge \u65e5\u672c" : u"Kl\u00e4nge";
    // Records are written depth first. Program has two children, the first of which holds a node
    // with empty text, then Help files; after that comes Tools at the top level.
    const std::string data = Count(2) + Node(u"Program", 0, 1, 2, width) + Node(accented, 3, -1, 1, width) +
                             Node(u"", 4, -1, 0, width) + Node(u"Help files", 5, 2, 0, width) +
                             Node(u"Tools", 6, -1, 0, width);
    const std::vector<TreeNodeDesign> nodes = DecodeTreeNodes(data, width, Latin1);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].text, u"Program");
    EXPECT_EQ(nodes[0].imageIndex, 0);
    EXPECT_EQ(nodes[0].selectedIndex, 1);
    EXPECT_EQ(nodes[0].stateIndex, 1);
    EXPECT_EQ(nodes[0].overlayIndex, -1);
    ASSERT_EQ(nodes[0].children.size(), 2u);
    EXPECT_EQ(nodes[0].children[0].text, accented);
    ASSERT_EQ(nodes[0].children[0].children.size(), 1u);
    EXPECT_EQ(nodes[0].children[0].children[0].text, u"");
    EXPECT_EQ(nodes[0].children[0].children[0].imageIndex, 4);
    EXPECT_EQ(nodes[0].children[1].text, u"Help files");
    EXPECT_EQ(nodes[0].children[1].stateIndex, 2);
    EXPECT_EQ(nodes[1].text, u"Tools");
    EXPECT_TRUE(nodes[1].children.empty());
  }
}

TEST(TreeViewItems, TheLongestTextAndAnEmptyTreeAreRead) {
  // 255 characters fill the length byte; in UTF-16 the text takes 510 bytes.
  const std::u16string longest(255, u'x');
  const std::vector<TreeNodeDesign> nodes =
      DecodeTreeNodes(Count(1) + Node(longest, 0, -1, 0, TreeTextWidth::Utf16), TreeTextWidth::Utf16, Latin1);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].text, longest);
  // A zero count with nothing after it is an empty tree, not damage.
  EXPECT_TRUE(DecodeTreeNodes(Count(0), TreeTextWidth::Ansi, Latin1).empty());
}

TEST(TreeViewItems, DamagedDataIsRefusedWithWhatAndWhere) {
  const TreeTextWidth ansi = TreeTextWidth::Ansi;
  std::string deep = Count(1);
  // 80 nested single-child nodes and a leaf go well past the 64-level limit that the message
  // names.
  for (int level = 0; level < 80; ++level) deep += Node(u"n", 0, -1, 1, ansi);
  deep += Node(u"leaf", 0, -1, 0, ansi);
  const struct {
    const char* name;
    std::string data;
    const char* expected;
  } cases[] = {
      {"empty", "", "byte 0: the data ends inside the count of top-level nodes"},
      {"count beyond the data", Count(3) + Node(u"a", 0, -1, 0, ansi), "byte 0: the count of top-level nodes is 3"},
      {"negative count", Count(0xFFFFFFFF), "the count of top-level nodes is -1"},
      {"record size disagrees", Count(1) + Node(u"abc", 0, -1, 0, ansi, 7), "byte 4: a node's record size is 35"},
      {"text cut short", (Count(1) + Node(u"abcdef", 0, -1, 0, ansi)).substr(0, 36), "the data ends inside a node's text ("},
      {"children beyond the data", Count(1) + Node(u"root", 0, -1, 1000, ansi), "\"root\" claims 1000 children"},
      {"bytes after the last node", Count(1) + Node(u"a", 0, -1, 0, ansi) + "xyz", "3 bytes follow the last node"},
      {"nested too deep", deep, "nested more than 64 levels deep"},
  };
  // In the text-cut case, the count, the size, six fields and the length byte put the text at byte
  // 33, so 36 bytes keep 3 of its 6 characters. The count 0xFFFFFFFF reads as -1, and a record
  // size 7 too large is reported at byte 4, just after the count.
  for (const auto& c : cases) {
    try {
      DecodeTreeNodes(c.data, ansi, Latin1);
      // Reached only when nothing was thrown; an exception of another type escapes and fails the
      // test.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const EDialogDefinitionError& error) {
      // Each message must hold both the case's own words and the phrase that every damage report
      // shares.
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << c.name << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find("the tree data is damaged"), std::string::npos) << c.name;
    }
  }
}

}  // namespace
}  // namespace quorvex

// The selection file's format: the exact bytes written, what a reader takes
// from complete, short and foreign files, and the update that replaces only
// the variables of an existing file.
#include "components/selection_file.h"

#include <gtest/gtest.h>

namespace quorvex::testing {
namespace {

using Texts = std::vector<Text>;

SelectionFile Sample() {
  SelectionFile file;
  // The sample fills every section: a name with a backslash, a non-ASCII folder character, empty
  // values in both the folder lines and the pairs, and a value that already holds the "$NEWLINE$"
  // text, which is written unchanged.
  file.names = {u"Tools", u"Tools\\Extras", u"Docs"};
  file.states = {u"TRUE", u"FALSE", u"TRUE"};
  file.deleted = {u"Docs"};
  file.fixed = {u"Tools"};
  file.sizes = {u"Tools", u"100", u"Tools\\Extras", u"5"};
  file.folderLines = {u"C:\\Program Files\\Ä\\", u"TRUE", u"Ä", u""};
  file.pairs = {{u"GUEST", u"Ada$NEWLINE$Lovelace"}, {u"ZARP64WOW", u"x64"}, {u"OVERRIDECACHE", u""},
                {u"NATIVE_ENGINE", u"TRUE"}};
  return file;
}

TEST(SelectionFileFormat, WritesTheSectionsLineByLine) {
  // Six lists each end in a "$" line; the lone "$" is the empty list between the deleted and fixed
  // lists. The four folder lines and the name/value pairs have no end marker. The file starts with
  // the UTF-8 byte order mark, every line ends in CRLF, and the Ä is written as its two UTF-8
  // bytes.
  const std::string expected =
      "\xEF\xBB\xBF"
      "Tools\r\nTools\\Extras\r\nDocs\r\n$\r\n"
      "TRUE\r\nFALSE\r\nTRUE\r\n$\r\n"
      "Docs\r\n$\r\n"
      "$\r\n"
      "Tools\r\n$\r\n"
      "Tools\r\n100\r\nTools\\Extras\r\n5\r\n$\r\n"
      "C:\\Program Files\\\xC3\x84\\\r\nTRUE\r\n\xC3\x84\r\n\r\n"
      "GUEST\r\nAda$NEWLINE$Lovelace\r\nZARP64WOW\r\nx64\r\nOVERRIDECACHE\r\n\r\nNATIVE_ENGINE\r\nTRUE\r\n";
  EXPECT_EQ(ComposeSelectionFile(Sample()), expected);
}

// An item can never break its line and shift the sections after it.
TEST(SelectionFileFormat, LineBreaksInItemsAreWrittenAsMarkers) {
  SelectionFile file;
  file.names = {u"Two\r\nLines"};
  file.folderLines = {u"C:\\A\nB\\", u"TRUE", u"Menu\r", u""};
  file.pairs = {{u"NOTE", u"one\r\ntwo\nthree\rfour"}};
  // CRLF, LF and CR each become one marker. So "one\r\ntwo\nthree\rfour" reads back with exactly
  // three markers, and the trailing CR of "Menu\r" still gives one.
  const SelectionFileParse parse = ParseSelectionFile(ComposeSelectionFile(file));
  ASSERT_TRUE(parse.file);
  EXPECT_EQ(parse.file->names, Texts{u"Two$NEWLINE$Lines"});
  EXPECT_EQ(parse.file->folderLines, (Texts{u"C:\\A$NEWLINE$B\\", u"TRUE", u"Menu$NEWLINE$", u""}));
  ASSERT_EQ(parse.file->pairs.size(), 1u);
  EXPECT_EQ(parse.file->pairs[0].second, u"one$NEWLINE$two$NEWLINE$three$NEWLINE$four");
}

// A list item "$" would end its list early; it is left out together with
// its state or its size.
TEST(SelectionFileFormat, ASectionMarkerIsNeverWrittenAsAnItem) {
  SelectionFile file;
  // The "$" at index 1 takes states[1] ("FALSE") out with it. The sizes pair "$"/"7" goes as a
  // whole, and the hidden list keeps nothing.
  file.names = {u"A", u"$", u"B"};
  file.states = {u"TRUE", u"FALSE", u"TRUE"};
  file.hidden = {u"$"};
  file.sizes = {u"$", u"7", u"B", u"9"};
  const SelectionFileParse parse = ParseSelectionFile(ComposeSelectionFile(file));
  ASSERT_TRUE(parse.file);
  EXPECT_EQ(parse.file->names, (Texts{u"A", u"B"}));
  EXPECT_EQ(parse.file->states, (Texts{u"TRUE", u"TRUE"}));
  EXPECT_TRUE(parse.file->hidden.empty());
  EXPECT_EQ(parse.file->sizes, (Texts{u"B", u"9"}));
}

TEST(SelectionFileFormat, ReadsWhatItWrites) {
  // The equality holds only because the sample has no "$" items and no line breaks; either one
  // would be changed on the way out.
  const SelectionFileParse parse = ParseSelectionFile(ComposeSelectionFile(Sample()));
  ASSERT_TRUE(parse.file) << parse.error;
  EXPECT_EQ(*parse.file, Sample());
}

TEST(SelectionFileFormat, ReadsFilesWithoutByteOrderMarkOrWithOtherLineEnds) {
  const std::string lf = "A\n$\nTRUE\n$\n$\n$\n$\n$\nC:\\T\\\nFALSE\nMenu\n\nX\n1\n";
  // The CR variant has no line end after its last line, and "1" must still be read as the value of
  // X.
  const std::string cr = "A\r$\rTRUE\r$\r$\r$\r$\r$\rC:\\T\\\rFALSE\rMenu\r\rX\r1";
  for (const std::string& bytes : {lf, cr, "\xEF\xBB\xBF" + lf}) {
    const SelectionFileParse parse = ParseSelectionFile(bytes);
    ASSERT_TRUE(parse.file);
    EXPECT_EQ(parse.file->names, Texts{u"A"});
    EXPECT_EQ(parse.file->states, Texts{u"TRUE"});
    EXPECT_EQ(parse.file->folderLines, (Texts{u"C:\\T\\", u"FALSE", u"Menu", u""}));
    EXPECT_EQ(parse.file->pairs, (std::vector<std::pair<Text, Text>>{{u"X", u"1"}}));
  }
}

TEST(SelectionFileFormat, AShortFileLeavesTheLaterSectionsEmpty) {
  struct Case {
    std::string bytes;
    Texts names, sizes, folderLines;
    size_t pairs;
  };
  // A file that stops early never fails; it yields what it had. The second case ends the name list
  // at the end of the bytes with no "$". The third has five "$" lines, so sizes is the list left
  // open. The fourth keeps two of the four folder lines.
  const Case cases[] = {
      {"", {}, {}, {}, 0},
      {"A\r\nB", {u"A", u"B"}, {}, {}, 0},
      {"A\r\n$\r\n$\r\n$\r\n$\r\n$\r\nA\r\n5\r\n", {u"A"}, {u"A", u"5"}, {}, 0},
      {"$\r\n$\r\n$\r\n$\r\n$\r\n$\r\nC:\\T\\\r\nTRUE\r\n", {}, {}, {u"C:\\T\\", u"TRUE"}, 0},
      // A name at the very end without its value line is dropped.
      {"$\r\n$\r\n$\r\n$\r\n$\r\n$\r\na\r\nb\r\nc\r\nd\r\nX\r\n1\r\nY\r\n", {}, {}, {u"a", u"b", u"c", u"d"}, 1},
  };
  for (const Case& c : cases) {
    const SelectionFileParse parse = ParseSelectionFile(c.bytes);
    ASSERT_TRUE(parse.file) << c.bytes;
    EXPECT_EQ(parse.file->names, c.names) << c.bytes;
    EXPECT_EQ(parse.file->sizes, c.sizes) << c.bytes;
    EXPECT_EQ(parse.file->folderLines, c.folderLines) << c.bytes;
    EXPECT_EQ(parse.file->pairs.size(), c.pairs) << c.bytes;
  }
}

TEST(SelectionFileFormat, RefusesBytesThatAreNotUtf8) {
  // The four inputs are a lone 0xFF byte, an overlong two-byte form, an encoded surrogate and a
  // sequence cut off at the end. The first sits in a middle line, yet the whole file is refused,
  // not only that line.
  for (const std::string& bytes :
       {std::string("A\r\n\xFF\r\n$"), std::string("\xC0\xAF"), std::string("\xED\xA0\x80"), std::string("x\xE2\x82")}) {
    const SelectionFileParse parse = ParseSelectionFile(bytes);
    EXPECT_FALSE(parse.file);
    EXPECT_EQ(parse.error, "the file is not UTF-8 text");
  }
}

TEST(SelectionFileUpdate, ReplacesOnlyTheVariables) {
  // The old file has six lists and four folder lines, followed by three pairs.
  const std::string old =
      "\xEF\xBB\xBF" "A\r\n$\r\nTRUE\r\n$\r\n$\r\n$\r\n$\r\nA\r\n7\r\n$\r\nC:\\T\\\r\nTRUE\r\nMenu\r\nC:\\CACHE~1\\\r\n"
      "OLD\r\ngone\r\nZARP64WOW\r\nWin32\r\nOVERRIDECACHE\r\n\r\nNATIVE_ENGINE\r\nFALSE\r\n";
  const SelectionFileUpdate update =
      ReplaceSelectionPairs(old, {{u"NEW", u"a\r\nb"}, {u"ZARP64WOW", u"x64"}, {u"OVERRIDECACHE", u"D:\\C\\"}});
  ASSERT_TRUE(update.bytes) << update.error;
  // Everything up to and including the folder lines is kept byte for byte, the BOM too. All old
  // pairs go, among them OLD and NATIVE_ENGINE, which the new list does not name. The new pairs
  // follow in the given order, with their line breaks turned into markers.
  EXPECT_EQ(*update.bytes,
            "\xEF\xBB\xBF" "A\r\n$\r\nTRUE\r\n$\r\n$\r\n$\r\n$\r\nA\r\n7\r\n$\r\nC:\\T\\\r\nTRUE\r\nMenu\r\nC:\\CACHE~1\\\r\n"
            "NEW\r\na$NEWLINE$b\r\nZARP64WOW\r\nx64\r\nOVERRIDECACHE\r\nD:\\C\\\r\n");
}

TEST(SelectionFileUpdate, RefusesAFileWithoutCompleteFolderLines) {
  // The three inputs are lists without any folder lines, only three of the four folder lines, and
  // four folder lines whose first is not UTF-8. Each must give no bytes and a non-empty error.
  for (const std::string& old : {std::string("A\r\n$\r\n$\r\n$\r\n$\r\n$\r\n"),
                                 std::string("$\r\n$\r\n$\r\n$\r\n$\r\n$\r\nC:\\\r\nTRUE\r\nMenu\r\n"),
                                 std::string("$\r\n$\r\n$\r\n$\r\n$\r\n$\r\n\xFF\r\n\r\n\r\n\r\n")}) {
    const SelectionFileUpdate update = ReplaceSelectionPairs(old, {{u"NEW", u"1"}});
    EXPECT_FALSE(update.bytes);
    EXPECT_FALSE(update.error.empty());
  }
}

}  // namespace
}  // namespace quorvex::testing

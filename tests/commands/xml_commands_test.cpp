/*
 * Runs the three XML script commands through the command runner against real files in a per-test
 * temporary folder: reading settings by element path, evaluating XPath queries, and editing a
 * file. The read helpers set RESULT to "stale" first, so an empty expectation proves the command
 * wrote an empty result rather than leaving the old value. Edit passes its ten parameters in the
 * order the command takes them, with UTF-8 as the encoding every time. The tests check file bytes,
 * last-write times and folder listings, so backups, untouched files and failed writes all show.
 */
#include "commands/xml_commands.h"

#include "command_test_support.h"
#include "commands/windows_command_system.h"
#include "engine/engine_error.h"
#include "file_test_support.h"

namespace quorvex::testing {
namespace {

// The file uses CR LF line breaks and has a declaration. The second item has no id, so reading the
// id attribute gives two values for three items.
constexpr std::string_view kItems =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root>\r\n  <item id=\"a\">one</item>\r\n"
    "  <item>two</item>\r\n  <item id=\"c\">three</item>\r\n</root>\r\n";

class XmlCommands : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // Supplies the real Windows command system as the engine's CommandSystem service, so the
    // commands work on real files in the temporary folder.
    engine.services.Provide<CommandSystem>(&WindowsCommandSystem());
  }

  Text Settings(const Text& file, TextView path, TextView attribute) {
    Set(u"RESULT", u"stale");
    // The parameters are the result variable, the file, the element path with backslash
    // separators, and the attribute name. An empty attribute name reads element text.
    Run(RunGetXmlFileSettings, u"Get XML File Settings", {u"Result", file, path, attribute});
    return Get(u"RESULT");
  }
  Text Query(const Text& file, TextView query, TextView kind) {
    Set(u"RESULT", u"stale");
    // The parameters are the file, the query, the result variable and the result kind. The kind
    // chooses what each selected node yields: 2 gives values and 0 gives markup in the
    // expectations below.
    Run(RunEvaluateXPathQuery, u"Evaluate XPath Query", {file, query, u"Result", kind});
    return Get(u"RESULT");
  }
  // P1 file, P2 encoding, P3 format, P4 path, P5 text, P6 attributes, P7 mode,
  // P8 all matches, P9 preserve white space, P10 backup.
  void Edit(const Text& file, TextView format, TextView path, TextView text, TextView attributes, TextView mode,
            TextView all = u"FALSE", TextView preserve = u"FALSE", TextView backup = u"FALSE") {
    Run(RunEditXmlFile, u"Edit XML File", {file, u"UTF-8", format, path, text, attributes, mode, all, preserve, backup});
  }

  // The folder listings below expect only the files a test creates, so each test gets its own
  // instance of this folder.
  TemporaryFolder folder{L"qvx_xml_commands"};
};

TEST_F(XmlCommands, ReadingMissingMalformedAndWellFormedFiles) {
  const Text good = folder.PathText() + u"good.xml";
  const Text broken = folder.PathText() + u"broken.xml";
  WriteBytes(good, kItems);
  WriteBytes(broken, "<root><item>one</root>");

  // Several matches are joined with $NEWLINE$ in reverse document order: three, then two, then
  // one.
  EXPECT_EQ(Settings(good, u"root\\item", u""), u"three$NEWLINE$two$NEWLINE$one");
  // Only items that carry the attribute contribute, so the second item, which has no id, is
  // skipped.
  EXPECT_EQ(Settings(good, u"root\\item", u"id"), u"c$NEWLINE$a");
  // A missing file, a malformed file and a folder all give an empty result rather than an error.
  EXPECT_EQ(Settings(folder.PathText() + u"missing.xml", u"root\\item", u""), u"");
  EXPECT_EQ(Settings(broken, u"root\\item", u""), u"");
  EXPECT_EQ(Settings(folder.PathText(), u"root\\item", u""), u"");  // a folder, not a file

  // Unlike element settings, XPath results keep document order.
  EXPECT_EQ(Query(good, u"item/@id", u"2"), u"a$NEWLINE$c");
  // Positions in XPath are one-based, so [2] selects the item with the text two.
  EXPECT_EQ(Query(good, u"/root/item[2]", u"0"), u"<item>two</item>");
  EXPECT_EQ(Query(folder.PathText() + u"missing.xml", u"item", u"1"), u"");
  EXPECT_EQ(Query(broken, u"item", u"1"), u"");
  // A malformed expression is a script error, while an unreadable file only gives an empty result.
  EXPECT_THROW(Query(good, u"item[", u"1"), EEngineError);
}

TEST_F(XmlCommands, NewFileGetsDeclarationAndNestedElements) {
  const Text file = folder.PathText() + u"new.xml";
  Set(u"VERSION", u"2.5");
  // No level of config\app\version exists in the new file, so every level is created. $VERSION$ is
  // expanded in both the text and the attribute list, which gives build="2.5.1". Format 2 writes
  // indented output with LF line ends.
  Edit(file, u"2", u"config\\app\\version", u"$VERSION$", u"\"build,$VERSION$.1\"", u"0");
  EXPECT_EQ(ReadBytes(file),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n  <app>\n"
            "    <version build=\"2.5.1\">2.5</version>\n  </app>\n</config>\n");
  // Only the new file exists afterwards, because the backup parameter was left at FALSE.
  EXPECT_EQ(FolderEntries(folder.PathText()), std::vector<Text>{u"new.xml"});
}

TEST_F(XmlCommands, EditsThatFindNothingToDoLeaveTheFileUntouched) {
  const Text file = folder.PathText() + u"items.xml";
  WriteBytes(file, kItems);
  // An old time stamp shows whether the file was written again.
  const FILETIME old{0x12345678, 0x01C00000};
  {
    // Opened with write-attributes access only, so the last-write time can be set back without
    // touching the content.
    const HANDLE handle = CreateFileW(Wide(file), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(handle, nullptr, nullptr, &old));
    CloseHandle(handle);
  }
  // Add with all matches finds the c item already present with the same text and attribute, so
  // nothing is saved.
  Edit(file, u"2", u"root\\item", u"three", u"\"id,c\"", u"2", u"TRUE");
  // Modify, delete elements and delete attributes of a missing path neither.
  Edit(file, u"2", u"root\\group\\item", u"x", u"", u"1");
  // No item has the text four, so the delete matches nothing.
  Edit(file, u"2", u"root\\item", u"four", u"", u"3");
  // The root is named root, not other, so there is no element whose attributes could be deleted.
  Edit(file, u"2", u"other\\item", u"", u"", u"4");

  EXPECT_EQ(ReadBytes(file), kItems);
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(Wide(file), GetFileExInfoStandard, &data));
  // The bytes and the old last-write time are both unchanged, so the file was not written at all,
  // not merely rewritten with equal content.
  EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &old), 0);
  // No backup or other file was left beside it.
  EXPECT_EQ(FolderEntries(folder.PathText()), std::vector<Text>{u"items.xml"});

  // Without "all matches" an add appends another one, in the kept layout.
  Edit(file, u"0", u"root\\item", u"three", u"\"id,c\"", u"2", u"FALSE", u"TRUE");
  // With white space kept and format 0, the new item is appended after the last text node without
  // indentation. The CR LF inside the tree comes back as LF, and the break between the declaration
  // and root is gone.
  EXPECT_EQ(ReadBytes(file),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>\n  <item id=\"a\">one</item>\n"
            "  <item>two</item>\n  <item id=\"c\">three</item>\n<item id=\"c\">three</item></root>");
}

TEST_F(XmlCommands, BackupsTakeTheNextFreeNumber) {
  const Text file = folder.PathText() + u"b.xml";
  WriteBytes(file, "<r/>");
  // Backup is the tenth parameter. Each edit copies the file as it stood before that edit.
  Edit(file, u"0", u"r\\x", u"1", u"", u"0", u"FALSE", u"FALSE", u"TRUE");
  Edit(file, u"0", u"r\\y", u"2", u"", u"0", u"FALSE", u"FALSE", u"TRUE");
  // A backup's number follows a blank after ".backup.". The first edit takes 0 and the second
  // takes the next free number, 1.
  EXPECT_EQ(ReadBytes(file + u".backup. 0"), "<r/>");
  EXPECT_EQ(ReadBytes(file + u".backup. 1"), "<r><x>1</x></r>");
  EXPECT_EQ(ReadBytes(file), "<r><x>1</x><y>2</y></r>");
}

TEST_F(XmlCommands, UnparsableFileIsReplacedButKept) {
  const Text file = folder.PathText() + u"bad.xml";
  WriteBytes(file, "<settings><a>1</settings>");
  // The file cannot be parsed, so the edit starts from a new document with a declaration. The old
  // bytes are kept as backup 0 even though backup was FALSE.
  Edit(file, u"0", u"settings\\a", u"2", u"", u"0");
  EXPECT_EQ(ReadBytes(file), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><settings><a>2</a></settings>");
  EXPECT_EQ(ReadBytes(file + u".backup. 0"), "<settings><a>1</settings>");
}

TEST_F(XmlCommands, LayoutIsRebuiltWhenWhiteSpaceIsNotKept) {
  const Text file = folder.PathText() + u"layout.xml";
  WriteBytes(file, "<r>\r\n\t\t<a>1</a>\r\n</r>");
  // With format 1 and white space not kept, the tabs and CR LFs are dropped and each element goes
  // on its own line with no indent.
  Edit(file, u"1", u"r\\b", u"2", u"", u"0");
  EXPECT_EQ(ReadBytes(file), "<r>\n<a>1</a>\n<b>2</b>\n</r>\n");
}

TEST_F(XmlCommands, FailedWritesAreErrorsAndLeaveNoFile) {
  // The parent folder does not exist, so the write fails. The command raises an error and leaves
  // nothing in the folder.
  EXPECT_THROW(Edit(folder.PathText() + u"no such folder\\x.xml", u"0", u"r", u"", u"", u"0"), EEngineError);
  EXPECT_EQ(FolderEntries(folder.PathText()), std::vector<Text>{});
  // A path that exists but cannot be read as a file is not replaced.
  CreateDirectoryW(Wide(folder.PathText() + u"dir.xml"), nullptr);
  // dir.xml is a folder that can be neither read nor replaced, so the edit is an error and the
  // folder stays as it was.
  EXPECT_THROW(Edit(folder.PathText() + u"dir.xml", u"0", u"r", u"", u"", u"0"), EEngineError);
  EXPECT_EQ(FolderEntries(folder.PathText()), std::vector<Text>{u"dir.xml"});
}

}  // namespace
}  // namespace quorvex::testing

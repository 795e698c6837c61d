/*
 * Tests the "Read from Text File" and "Write to Text File" commands against the real Windows
 * command system, using a temporary folder on disk for each test. ReadLine runs one read and joins
 * the LINE and AT_END variables, so each step is checked as a single string. Write runs one write,
 * with an optional flag that puts the text first. The tests show that reading keeps a position
 * only for the file read last, and that a write or a read of another file starts it over. Every
 * write leaves a UTF-8 file with a byte-order mark and CRLF breaks.
 */
#include "commands/text_file_commands.h"

#include "command_test_support.h"
#include "commands/windows_command_system.h"
#include "engine/engine_error.h"
#include "file_test_support.h"

namespace quorvex::testing {
namespace {

class TextFileCommands : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // Uses the real command system, not a fake, so reads and writes touch real files in the
    // temporary folder.
    engine.services.Provide<CommandSystem>(&WindowsCommandSystem());
  }

  // One read into LINE and AT_END; returns "LINE|AT_END".
  Text ReadLine(TextView file) {
    // The variable names are passed as "Line" and "At_End" and read back as LINE and AT_END, so
    // they are matched ignoring case.
    Run(RunReadFromTextFile, u"Read from Text File", {file, u"Line", u"At_End"});
    return Get(u"LINE") + u"|" + Get(u"AT_END");
  }
  void Write(TextView file, TextView text, TextView first = u"FALSE") {
    Run(RunWriteToTextFile, u"Write to Text File", {file, text, first});
  }

  TemporaryFolder folder{L"qvx_text_file_commands"};
};

TEST_F(TextFileCommands, ReadsLineByLineAndStartsOverAfterTheEnd) {
  const Text file = folder.PathText() + u"three.txt";
  WriteBytes(file, "\xEF\xBB\xBF" "first\r\nsecond\r\nthird\r\n");
  EXPECT_EQ(ReadLine(file), u"first|FALSE");
  EXPECT_EQ(ReadLine(file), u"second|FALSE");
  // AT_END turns TRUE on the read that returns the last line, not one read later, even though the
  // file ends with a break.
  EXPECT_EQ(ReadLine(file), u"third|TRUE");
  // After the end was reported, the next read starts over at the first line.
  EXPECT_EQ(ReadLine(file), u"first|FALSE");
  // The open file is known by name in any letter case; read-all takes the rest.
  Run(RunReadFromTextFile, u"Read from Text File", {u"#READALL\\" + UpperText(file), u"Line", u"At_End"});
  // After the restart the position is past "first", so read-all returns the remaining two lines
  // joined by $NEWLINE$.
  EXPECT_EQ(Get(u"LINE"), u"second$NEWLINE$third");
  EXPECT_EQ(Get(u"AT_END"), u"TRUE");
}

TEST_F(TextFileCommands, SwitchingFilesStartsTheOtherAtItsFirstLine) {
  const Text a = folder.PathText() + u"a.txt";
  const Text b = folder.PathText() + u"b.txt";
  WriteBytes(a, "a1\na2\n");
  WriteBytes(b, "b1\nb2");
  EXPECT_EQ(ReadLine(a), u"a1|FALSE");
  EXPECT_EQ(ReadLine(b), u"b1|FALSE");
  // Reading b in between drops a's position, so a starts again at "a1".
  EXPECT_EQ(ReadLine(a), u"a1|FALSE");
}

TEST_F(TextFileCommands, FilesThatCannotBeOpenedOnlyReportTheEnd) {
  Set(u"LINE", u"before");
  Set(u"AT_END", u"FALSE");
  // A missing file leaves LINE as it was and only sets AT_END to TRUE.
  EXPECT_EQ(ReadLine(folder.PathText() + u"missing.txt"), u"before|TRUE");
  // A folder path behaves the same as a missing file.
  EXPECT_EQ(ReadLine(folder.PathText()), u"before|TRUE");
  // An empty file is at its end at once and gives no line.
  WriteBytes(folder.PathText() + u"empty.txt", "\xEF\xBB\xBF");
  EXPECT_EQ(ReadLine(folder.PathText() + u"empty.txt"), u"before|TRUE");
  // Without an end-of-file variable the missing file changes nothing.
  Run(RunReadFromTextFile, u"Read from Text File", {folder.PathText() + u"missing.txt", u"Line", u""});
  // With an empty end-of-file name, the read fails silently and LINE keeps "before".
  EXPECT_EQ(Get(u"LINE"), u"before");
}

TEST_F(TextFileCommands, WritesAppendOrInsertAsUtf8WithCrLf) {
  const Text file = folder.PathText() + u"log.txt";
  Write(file, u"second");
  Set(u"FIRST", u"true");
  // "$FIRST$" expands to lower-case "true", which still counts as true, so "café" goes before
  // "second".
  Write(file, u"caf\u00e9", u"$FIRST$");
  // Text with an embedded CRLF is written as two lines at the end.
  Write(file, u"third\r\nfourth");
  EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF" "caf\xC3\xA9\r\nsecond\r\nthird\r\nfourth\r\n");
  // Only log.txt is left in the folder, so the write leaves no other file behind.
  EXPECT_EQ(FolderEntries(folder.PathText()), std::vector<Text>{u"log.txt"});
}

TEST_F(TextFileCommands, ExistingLinesAreKeptWhateverTheirBreaksAndEncoding) {
  const Text file = folder.PathText() + u"old.txt";
  WriteBytes(file, "one\ntwo\rthree");
  SetFileAttributesW(Wide(file), FILE_ATTRIBUTE_READONLY);
  // The file is read-only before this write.
  Write(file, u"four");
  // Breaks of LF, CR and none are all rewritten as CRLF, and a byte-order mark is added.
  EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF" "one\r\ntwo\r\nthree\r\nfour\r\n");
  // The write also clears the read-only attribute.
  EXPECT_EQ(GetFileAttributesW(Wide(file)) & FILE_ATTRIBUTE_READONLY, 0u);

  // Bytes that are not UTF-8 are taken in the system's code page, not lost.
  const Text legacy = folder.PathText() + u"legacy.txt";
  WriteBytes(legacy, "na\xEFve\r\n");
  // The byte after "na" does not start valid UTF-8, so the whole file is decoded in the system
  // code page.
  EXPECT_EQ(ReadLine(legacy), u"na\u00efve|TRUE");
  Write(legacy, u"next");
  // Writing re-encodes the decoded old line as UTF-8 and does not copy the original bytes.
  EXPECT_EQ(ReadBytes(legacy), "\xEF\xBB\xBF" "na\xC3\xAFve\r\nnext\r\n");
}

TEST_F(TextFileCommands, WritingTheFileBeingReadStartsItsReadingOver) {
  const Text file = folder.PathText() + u"cycle.txt";
  Write(file, u"one");
  Write(file, u"two");
  EXPECT_EQ(ReadLine(file), u"one|FALSE");
  // The upper-cased name still matches the file being read, so this write resets its position.
  Write(UpperText(file), u"three");
  EXPECT_EQ(ReadLine(file), u"one|FALSE");
  EXPECT_EQ(ReadLine(file), u"two|FALSE");
  EXPECT_EQ(ReadLine(file), u"three|TRUE");
}

TEST_F(TextFileCommands, WriteFailuresAreErrorsAndKeepWhatIsThere) {
  // A folder in the file's place cannot be read, so it is not replaced.
  CreateDirectoryW(Wide(folder.PathText() + u"dir.txt"), nullptr);
  // The write throws an engine error instead of replacing the folder.
  EXPECT_THROW(Write(folder.PathText() + u"dir.txt", u"x"), EEngineError);
  EXPECT_EQ(GetFileAttributesW(Wide(folder.PathText() + u"dir.txt")) & FILE_ATTRIBUTE_DIRECTORY,
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  // A missing parent folder also throws, and nothing is created.
  EXPECT_THROW(Write(folder.PathText() + u"missing\\x.txt", u"x"), EEngineError);
  EXPECT_EQ(FolderEntries(folder.PathText()), std::vector<Text>{u"dir.txt"});
}

}  // namespace
}  // namespace quorvex::testing

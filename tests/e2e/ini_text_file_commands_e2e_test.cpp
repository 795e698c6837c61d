// "Get INI File Settings", "Write to Text File" and "Read from Text File" in
// real runs on files the test writes or inspects byte for byte: a written
// file read back line by line, all at once and from the start again, files
// with other line breaks, and files that are missing or that another program
// holds open.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/file_machine.h"
#include "tests/e2e/script_text.h"
#include "tests/e2e/setup_fixture.h"

namespace quorvex::e2e {
namespace {

using Records = std::vector<std::string>;

struct IniCase {
  const char* file;  // settings.ini or missing.ini
  const char* section;
  const char* key;
  const char* expected;
};

const IniCase kIniCases[] = {
    {"settings.ini", "Main", "Name", "Demo App"},
    {"settings.ini", "Other", "Name", "Second"},
    {"settings.ini", "Main", "Path", "C:\\Program Files\\Demo"},
    {"settings.ini", "Main", "Empty", ""},
    {"settings.ini", "Main", "Missing", "~"},
    {"settings.ini", "Nowhere", "Name", "~"},
    {"settings.ini", "Main", "$KEYNAME$", "Demo App"},
    {"settings.ini", "Main", "", ""},
    {"settings.ini", "", "Name", ""},
    {"missing.ini", "Main", "Name", "~"},
};

// Every result variable starts out "stale", so an empty result shows that
// the command stored it.
TEST(IniCommandsE2E, GetIniFileSettingsReadsTheFile) {
  SetupFolder setup;
  ASSERT_TRUE(WriteTestFile(setup.PathOf(L"settings.ini"),
                            "[Main]\r\nName=Demo App\r\nEmpty=\r\nPath=C:\\Program Files\\Demo\r\n"
                            "[Other]\r\nName=Second\r\n"));
  std::string script = "Set Variable(DIR, " + Quoted(setup.Folder()) + ")\nSet Variable(KEYNAME, Name)\n";
  Records expected;
  for (size_t i = 0; i < std::size(kIniCases); ++i) {
    const IniCase& c = kIniCases[i];
    const std::string name = "INI" + std::to_string(i);
    script += "Set Variable(" + name + ", stale)\n";
    script += "Get INI File Settings(" + name + ", " + Quoted(std::string("$DIR$\\") + c.file) + ", " +
              Quoted(c.section) + ", " + Quoted(c.key) + ")\n";
    script += "Record(" + name + ", rec.dll)\n";
    expected.push_back(name + "=" + c.expected);
  }

  const SetupRun run = BuildAndRunSilently(setup, {.script = script});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.records, expected);
}

// "größe" in UTF-8.
constexpr char kSize[] = "gr\xC3\xB6\xC3\x9F" "e";

TEST(TextFileCommandsE2E, WrittenLinesReadBackLineByLineAndAllAtOnce) {
  SetupFolder setup;
  ASSERT_TRUE(WriteTestFile(setup.PathOf(L"breaks.txt"), "a\nb\rc"));
  ASSERT_TRUE(WriteTestFile(setup.PathOf(L"empty.txt"), ""));
  ASSERT_TRUE(WriteTestFile(setup.PathOf(L"marked.txt"), "\xEF\xBB\xBFonly\r\n"));
  const std::string read = "Read from Text File($FILE$, LINE, EOF)\nRecord(LINE EOF, rec.dll)\n";
  const std::string readAll = "Read from Text File(#READALL\\$FILE$, ALL, EOF)\nRecord(ALL EOF, rec.dll)\n";
  const std::string script =
      "Set Variable(DIR, " + Quoted(setup.Folder()) +
      ")\n"
      "Set Variable(FILE, $DIR$\\lines.txt)\n"
      "Write to Text File($FILE$, first, FALSE)\n"
      "Write to Text File($FILE$, second, FALSE)\n"
      "Set Variable(ON, TRUE)\n"
      "Write to Text File($FILE$, zero, $ON$)\n"
      "Write to Text File($FILE$, " +
      Quoted(std::string("third$NEWLINE$") + kSize) + ", FALSE)\n" +
      // Line by line to the end, then from the start again.
      read + read + read + read + read + read +
      // The rest, then (the file having been closed at its end) everything.
      readAll + readAll +
      // Writing the file being read makes the next read start over.
      read + "Write to Text File($FILE$, last, FALSE)\n" + read +
      "Set Variable(FILE, $DIR$\\breaks.txt)\n" + read + read + read +
      "Set Variable(FILE, $DIR$\\marked.txt)\n" + readAll +
      "Set Variable(LINE, stale)\n"
      "Set Variable(FILE, $DIR$\\empty.txt)\n" +
      read;

  const SetupRun run = BuildAndRunSilently(setup, {.script = script});
  EXPECT_EQ(run.exitCode, 0u);
  const std::string size = kSize;
  EXPECT_EQ(run.records,
            (Records{"LINE=zero", "EOF=FALSE", "LINE=first", "EOF=FALSE", "LINE=second", "EOF=FALSE",  //
                     "LINE=third", "EOF=FALSE", "LINE=" + size, "EOF=TRUE",                          //
                     "LINE=zero", "EOF=FALSE",                                                       //
                     "ALL=first$NEWLINE$second$NEWLINE$third$NEWLINE$" + size, "EOF=TRUE",           //
                     "ALL=zero$NEWLINE$first$NEWLINE$second$NEWLINE$third$NEWLINE$" + size, "EOF=TRUE",
                     "LINE=zero", "EOF=FALSE", "LINE=zero", "EOF=FALSE",                     //
                     "LINE=a", "EOF=FALSE", "LINE=b", "EOF=FALSE", "LINE=c", "EOF=TRUE",     //
                     "ALL=only", "EOF=TRUE",                                                 //
                     "LINE=stale", "EOF=TRUE"}));
  // UTF-8 with a byte-order mark, every line ending in CR LF; the line
  // break inside the fourth write became a line of its own.
  EXPECT_EQ(FileBytesOf(setup.PathOf(L"lines.txt")),
            "\xEF\xBB\xBFzero\r\nfirst\r\nsecond\r\nthird\r\n" + size + "\r\nlast\r\n");
}

// A file that is missing or that another program holds open only reports
// its end; writing to the held file ends the run with its error and keeps
// the file's content.
TEST(TextFileCommandsE2E, FilesThatCannotBeOpenedReportTheEndAndAreNeverReplaced) {
  SetupFolder setup;
  const std::wstring held = setup.PathOf(L"held.txt");
  ASSERT_TRUE(WriteTestFile(held, "kept\r\n"));
  test_support::UniqueHandle holder = HoldUnreadable(held);
  ASSERT_TRUE(holder.Valid()) << GetLastError();

  const SetupRun run = BuildAndRunSilently(
      setup, {.script = "Set Variable(DIR, " + Quoted(setup.Folder()) +
                        ")\n"
                        "Set Variable(LINE, stale)\n"
                        "Read from Text File($DIR$\\missing.txt, LINE, EOF_MISSING)\n"
                        "Read from Text File(#READALL\\$DIR$\\held.txt, LINE, EOF_HELD)\n"
                        "Record(LINE EOF_MISSING EOF_HELD, rec.dll)\n"
                        "Write to Text File($DIR$\\held.txt, added, FALSE)\n"
                        "Record(@after-write, rec.dll)\n"});
  EXPECT_EQ(run.exitCode, 11u);
  EXPECT_EQ(run.records, (Records{"LINE=stale", "EOF_MISSING=TRUE", "EOF_HELD=TRUE"}));
  holder.Reset();
  EXPECT_EQ(FileBytesOf(held), "kept\r\n");
  EXPECT_EQ(NamesIn(setup.Folder()), (std::vector<std::string>{"held.txt", "out", "src"}));
}

}  // namespace
}  // namespace quorvex::e2e

// The archive commands in a real setup run: the script packs files with a
// password, lists, tests, extracts and edits the archive, and records what
// each command gave back; the test then looks at the extracted files.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/setup_fixture.h"

namespace quorvex::e2e {
namespace {

namespace fs = std::filesystem;

// The parent folders are created first. Binary mode writes the CRLF contents exactly as given, so
// the later comparisons can expect them byte for byte.
void WriteFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Reading in binary lets the comparisons see the exact bytes, CRLF included.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

TEST(ArchiveCommandsE2E, ASetupPacksListsTestsExtractsAndEditsAnArchive) {
  SetupFolder setup;
  const fs::path work = fs::path(setup.PathOf(L"work"));
  WriteFile(work / "payload" / "docs" / "guide.txt", std::string(5000, 'g'));
  WriteFile(work / "payload" / "docs" / "release notes.txt", "Version 1.0\r\n");
  WriteFile(work / "payload" / "setup.ini", "[setup]\r\nmode=full\r\n");

  // WORK comes from the command line; "docs" is stored with its folder
  // name, setup.ini plainly.
  const SetupRun run = BuildAndRunSilently(
      setup,
      {.script = "Compress 7Zip Archive($WORK$\\packed.7z, \"pa ss\", $WORK$\\payload\\docs, "
                 "$WORK$\\payload\\setup.ini, 0, \"\", TRUE, FALSE, FALSE, PACKED)\n"
                 "List 7Zip Archive($WORK$\\packed.7z, \"pa ss\", LISTED)\n"
                 "Test 7Zip Archive($WORK$\\packed.7z, \"pa ss\", TESTED)\n"
                 "Test 7Zip Archive($WORK$\\packed.7z, wrong, WRONG_PASSWORD)\n"
                 "Extract 7Zip Archive($WORK$\\packed.7z, $WORK$\\out\\app, EXTRACTED, \"pa ss\", TRUE, FALSE)\n"
                 "Extract 7Zip Archive($WORK$\\packed.7z, $WORK$\\flat, FLAT, \"pa ss\", TRUE, TRUE)\n"
                 "Delete 7Zip Archive($WORK$\\packed.7z, \"pa ss\", setup.ini, DELETED)\n"
                 "List 7Zip Archive($WORK$\\packed.7z, \"pa ss\", AFTER_DELETE)\n"
                 "List 7Zip Archive($WORK$\\missing.7z, \"\", MISSING)\n"
                 "Record(PACKED LISTED TESTED WRONG_PASSWORD EXTRACTED FLAT DELETED AFTER_DELETE MISSING, rec.dll)\n"},
      {L"WORK=" + work.wstring()});
  // The exit code is 0 although two commands fail, because each command reports its outcome in its
  // result variable.
  EXPECT_EQ(run.exitCode, 0u);
  ASSERT_EQ(run.records.size(), 9u);
  EXPECT_EQ(run.records[0], "PACKED=SUCCESS");
  // A listing joins its entries with "|", gives the stored folder an entry of its own, and quotes
  // the name that has a blank in it.
  EXPECT_EQ(run.records[1], "LISTED=docs|docs\\guide.txt|\"docs\\release notes.txt\"|setup.ini");
  EXPECT_EQ(run.records[2], "TESTED=SUCCESS");
  // The wrong password and the missing archive are reported in different shapes: a bare "#" code
  // here, and a code under "#ERROR\" for the missing file.
  EXPECT_EQ(run.records[3], "WRONG_PASSWORD=#1005");
  EXPECT_EQ(run.records[4], "EXTRACTED=SUCCESS");
  EXPECT_EQ(run.records[5], "FLAT=SUCCESS");
  EXPECT_EQ(run.records[6], "DELETED=SUCCESS");
  // After the delete, only setup.ini is gone from the listing.
  EXPECT_EQ(run.records[7], "AFTER_DELETE=docs|docs\\guide.txt|\"docs\\release notes.txt\"");
  EXPECT_EQ(run.records[8], "MISSING=#ERROR\\#1003");

  // The first extraction keeps the stored "docs" folder. The second one, with its last flag TRUE,
  // puts the files directly into "flat".
  EXPECT_EQ(ReadFile(work / "out" / "app" / "docs" / "guide.txt"), std::string(5000, 'g'));
  EXPECT_EQ(ReadFile(work / "out" / "app" / "docs" / "release notes.txt"), "Version 1.0\r\n");
  EXPECT_EQ(ReadFile(work / "out" / "app" / "setup.ini"), "[setup]\r\nmode=full\r\n");
  EXPECT_EQ(ReadFile(work / "flat" / "release notes.txt"), "Version 1.0\r\n");
  EXPECT_FALSE(fs::exists(work / "flat" / "docs")) << "the path flag keeps no folders";
}

}  // namespace
}  // namespace quorvex::e2e

// A program file read in place gives the same stub size as the whole file
// in memory, and hands out exactly the bytes appended behind the image; the
// test's own executable (with its symbol table far beyond the headers) is
// the program.
#include "bootstrap/setup_image_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "media/file_access.h"
#include "platform/wide_text.h"
#include "tests/support/temporary_folder.h"

namespace quorvex {
namespace {

Text OwnProgram() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return FromWide(path);
}

// A file of the given content in a temporary folder of its own.
class ScratchCopy {
 public:
  ScratchCopy(const char* name, std::string_view content) : path_(folder_.PathText() + AsciiText(name)) {
    EXPECT_TRUE(WriteWholeFile(path_, content));
  }
  const Text& Path() const { return path_; }

 private:
  const test_support::TemporaryFolder folder_{L"qvx_setup_image_file"};
  Text path_;
};

TEST(ProgramFile, StubSizeInPlaceMatchesTheWholeFileAndTheAppendedBytesAreReadBack) {
  const std::optional<std::string> program = ReadWholeFile(OwnProgram());
  ASSERT_TRUE(program.has_value());
  const std::optional<uint64_t> expected = StubSize(*program);
  ASSERT_TRUE(expected.has_value());
  ASSERT_EQ(*expected, program->size());

  // Bytes that include a zero and an odd length, as a compiled script may.
  const std::string appended = std::string("Set Variable\r\n$\r\n\0tail", 22);
  const ScratchCopy setup("setup.exe", *program + appended);
  const std::unique_ptr<ProgramFile> file = ProgramFile::Open(setup.Path());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size(), program->size() + appended.size());
  EXPECT_EQ(StubSize(*file), expected);
  EXPECT_EQ(file->ReadToEnd(*expected), appended);
  EXPECT_EQ(ReadAppendedData(setup.Path()), appended);
  EXPECT_EQ(ReadAppendedData(OwnProgram()), std::string());
}

TEST(ProgramFile, FilesThatAreNoProgramOrAreCutShortCarryNothing) {
  const std::optional<std::string> program = ReadWholeFile(OwnProgram());
  ASSERT_TRUE(program.has_value());
  const ScratchCopy text("text.exe", "not a program at all");
  const ScratchCopy empty("empty.exe", "");
  for (const ScratchCopy* file : {&text, &empty}) {
    SCOPED_TRACE(TextToUtf8(file->Path()));
    const std::unique_ptr<ProgramFile> opened = ProgramFile::Open(file->Path());
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(StubSize(*opened).has_value());
    EXPECT_EQ(ReadAppendedData(file->Path()), std::string());
  }
  // Cut inside its string table: the image reaches past the end of the
  // file, so nothing behind it can be a script.
  const ScratchCopy cut("cut.exe", program->substr(0, program->size() - 100));
  const std::unique_ptr<ProgramFile> opened = ProgramFile::Open(cut.Path());
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(StubSize(*opened), StubSize(*program));
  EXPECT_EQ(ReadAppendedData(cut.Path()), std::string());

  EXPECT_EQ(ProgramFile::Open(u"Z:\\no such folder\\setup.exe"), nullptr);
  EXPECT_FALSE(ReadAppendedData(u"Z:\\no such folder\\setup.exe").has_value());
}

}  // namespace
}  // namespace quorvex

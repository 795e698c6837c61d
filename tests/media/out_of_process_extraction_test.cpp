// Extraction that runs out of memory in this process is handed to qvxstub
// started as an out-of-process extractor; and qvxstub's exit codes in that
// mode.
#include "media/out_of_process_extraction.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "media/archive_wrappers.h"
#include "media/compression_presets.h"
#include "media/extraction_request.h"
#include "media/machine_facts.h"
#include "media_test_support.h"
#include "tests/support/archive_memory_limit.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

constexpr uint64_t kExtractionLimit = 4ull * 1024 * 1024;

// An archive whose decoder needs a dictionary far larger than the limit.
class OutOfProcessExtraction : public ::testing::Test {
 protected:
  // The archive is built once for the whole suite, with no limit in force, so every test starts
  // from the same big.7z.
  static void SetUpTestSuite() {
    suite_ = new ScratchFolder("OutOfProcessExtraction");
    WriteBytes(suite_->Path() / "payload" / "big.bin", test::MixedContent(6 * 1024 * 1024, 11));
    WriteBytes(suite_->Path() / "payload" / "sub" / "small.txt", "small");
    Text error;
    // The sources go in as "payload\*.*" in the second list, so entries are stored relative to
    // payload: big.bin and sub\small.txt.
    ASSERT_TRUE(ArchiveCreate(*suite_ / "big.7z", u"", CompressionPreset(u"4", false, MachineProcessorCount()),
                              nullptr, nullptr, {}, {*suite_ / "payload\\*.*"}, error, QVX_UPDATE_CREATE, QVX_TYPE_7Z))
        << TextToUtf8(error);
  }
  static void TearDownTestSuite() {
    delete suite_;
    suite_ = nullptr;
  }

  // Archive and Payload read suite_, so they are valid only between SetUpTestSuite and
  // TearDownTestSuite.
  static Text Archive() { return *suite_ / "big.7z"; }
  static fs::path Payload() { return suite_->Path() / "payload"; }

  // The executable path tells the wrapper which program to start as the out-of-process extractor.
  ArchiveWrapperContext Context() const {
    ArchiveWrapperContext context;
    context.executablePath = test::QvxstubPath();
    return context;
  }

  static ScratchFolder* suite_;
  ScratchFolder scratch_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

ScratchFolder* OutOfProcessExtraction::suite_ = nullptr;

TEST_F(OutOfProcessExtraction, RunsQvxstubWhenMemoryRunsOutTwice) {
  // The snapshot lets the last check show that the hand-offs left no request or items files
  // behind.
  const std::vector<std::wstring> leftOversBefore = test::GuidFilesInTemporaryFolder();
  const test_support::ScopedArchiveMemoryLimit limit(kExtractionLimit);
  Text error;

  // In this process the decoder cannot get its dictionary.
  ArchiveWrapperContext inProcessOnly = Context();
  // With runningAsExtractor set the wrapper does not hand off, so this shows the limit alone makes
  // the extraction fail.
  inProcessOnly.runningAsExtractor = true;
  EXPECT_FALSE(ArchiveExtract(Archive(), u"", scratch_ / "in process", error, {.context = inProcessOnly}));
  EXPECT_EQ(error, u"#1018");

  // The child has no limit.
  const fs::path destination = scratch_.Path() / "all";
  ASSERT_TRUE(ArchiveExtract(Archive(), u"", test::PathText(destination), error, {.context = Context()}))
      << TextToUtf8(error);
  EXPECT_EQ(error, u"");
  EXPECT_EQ(test::RelativeFiles(destination), (std::vector<std::string>{"big.bin", "sub\\small.txt"}));
  EXPECT_EQ(ReadBytes(destination / "big.bin"), ReadBytes(Payload() / "big.bin"));

  // An entry list travels in the items file; the flags in the request.
  const fs::path subset = scratch_.Path() / "subset";
  // A stale small.txt is written first so that the overwrite flag has something to replace.
  WriteBytes(subset / "small.txt", "old");
  const std::vector<Text> entries = {u"big.bin", u"sub\\small.txt"};
  ASSERT_TRUE(ArchiveExtract(Archive(), u"", test::PathText(subset), error,
                             {.entries = &entries, .overwrite = true, .withoutPaths = true, .context = Context()}))
      << TextToUtf8(error);
  // withoutPaths drops the sub folder, so sub\small.txt lands as small.txt beside big.bin.
  EXPECT_EQ(test::RelativeFiles(subset), (std::vector<std::string>{"big.bin", "small.txt"}));
  EXPECT_EQ(ReadBytes(subset / "small.txt"), "small");

  // The child's own failure comes back as its error text.
  const std::vector<Text> missingItem = {u"no such item"};
  ASSERT_FALSE(ArchiveExtract(Archive(), u"", test::PathText(subset), error,
                              {.entries = &missingItem, .context = Context()}));
  EXPECT_EQ(error, u"#1014");

  EXPECT_EQ(test::GuidFilesInTemporaryFolder(), leftOversBefore);
}

// When the extractor program does not exist, the failure is reported as #1016 rather than the
// in-process error.
TEST_F(OutOfProcessExtraction, FailsWith1016WhenTheExtractorCannotRun) {
  const test_support::ScopedArchiveMemoryLimit limit(kExtractionLimit);
  ArchiveWrapperContext context;
  context.executablePath = scratch_ / "no such engine.exe";
  Text error;
  EXPECT_FALSE(ArchiveExtract(Archive(), u"", scratch_ / "out", error, {.context = context}));
  EXPECT_EQ(error, u"#1016");
}

TEST_F(OutOfProcessExtraction, ExtractorExitCodes) {
  const Text qvxstub = test::QvxstubPath();
  // Starts qvxstub in extractor mode with the request file path as its quoted argument.
  auto runExtractor = [&](const Text& requestPath) {
    return test::RunAndWait(qvxstub, u"OutOfProcessExtract \"" + requestPath + u"\"");
  };
  // Writes a request with a byte-order mark and the destination scratch\out, then returns the
  // file's path. The same file is where the child writes its result.
  auto writeRequest = [&](const char* name, const Text& archive) {
    ExtractionRequest request;
    request.archive = archive;
    request.destination = scratch_ / "out";
    WriteBytes(scratch_.Path() / name, "\xEF\xBB\xBF" + FormatExtractionRequest(request));
    return scratch_ / name;
  };

  EXPECT_EQ(test::RunAndWait(qvxstub, u"/s"), 13);  // a bare engine: no script appended
  // A request file that does not exist gives kExtractorNoRequest; one that names an absent archive
  // gives kExtractorNoArchive.
  EXPECT_EQ(runExtractor(scratch_ / "no request"), kExtractorNoRequest);
  EXPECT_EQ(runExtractor(writeRequest("missing archive", scratch_ / "missing.7z")), kExtractorNoArchive);

  // A failed extraction is still a processed request: the error is in the file.
  WriteBytes(scratch_.Path() / "text.7z", "plain text, not an archive");
  const Text failing = writeRequest("failing", scratch_ / "text.7z");
  EXPECT_EQ(runExtractor(failing), kExtractorProcessed);
  // The child replaces the request file's content with its error line.
  EXPECT_EQ(ReadBytes(fs::path(failing)), "#1004\r\n");

  const Text succeeding = writeRequest("succeeding", Archive());
  // The items file sits at the request path plus "items", as ItemsFilePath builds it, and limits
  // the run to one entry.
  WriteBytes(fs::path(succeeding + u"items"), "sub\\small.txt\r\n");
  EXPECT_EQ(runExtractor(succeeding), kExtractorProcessed);
  // On success the result line is empty.
  EXPECT_EQ(ReadBytes(fs::path(succeeding)), "\r\n");
  EXPECT_EQ(test::RelativeFiles(scratch_.Path() / "out"), std::vector<std::string>{"sub\\small.txt"});
}

}  // namespace
}  // namespace quorvex

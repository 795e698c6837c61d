// The archive commands run as script lines against the real archive library:
// compress, list, test, extract and delete with and without a password, the
// errors each reports, the compress codes that persist between commands,
// and a cancelled extraction with both cancel rules.
#include "commands/archive_commands.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "archive/qvx_archive.h"
#include "engine/runner_state.h"
#include "engine/workers/worker_thread.h"
#include "media/archive_wrappers.h"
#include "media/compression_presets.h"
#include "media/machine_facts.h"
#include "platform/wide_text.h"
#include "tests/commands/command_test_support.h"
#include "tests/commands/pending_renames_guard.h"
#include "tests/media/media_test_support.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

// The result text of a command that worked.
constexpr TextView kSuccess = u"SUCCESS";

std::string Utf8(TextView text) { return TextToUtf8(text); }

// "<file name>, <percent>% complete", the name without its folder.
bool IsNamedProgressLine(TextView text, const std::string& namePattern) {
  // The percentage must be 1 to 100 with no leading zero; namePattern is a regex, so a caller can
  // pass several names as alternatives.
  return std::regex_match(Utf8(text), std::regex(namePattern + ", ([1-9][0-9]?|100)% complete"));
}

// The items of a List result: "|"-separated, an item with a blank quoted.
// (No payload name holds "|" or a quote.)
std::set<std::string> ListedItems(TextView result) {
  // Items go into a set, so their order is ignored and duplicates collapse.
  std::set<std::string> items;
  std::string text = Utf8(result);
  size_t start = 0;
  // Using <= takes the item after the last bar too; an empty result therefore yields one empty
  // item.
  while (start <= text.size()) {
    // find returns npos on the last item, and min turns that into the end of the text.
    const size_t bar = std::min(text.find('|', start), text.size());
    std::string item = text.substr(start, bar - start);
    if (item.size() >= 2 && item.front() == '"' && item.back() == '"') item = item.substr(1, item.size() - 2);
    items.insert(item);
    start = bar + 1;
  }
  return items;
}

class ArchiveCommands : public testing::CommandTest {
 protected:
  // Cancel and abort flags start FALSE in every test. The payload is a text file at the top plus
  // two files in nested folders.
  void SetUp() override {
    CommandTest::SetUp();
    engine.silent = true;
    // runner_ lets the tests check whether a command asked for the script to end.
    engine.runner = &runner_;
    Set(u"ZARP_IsCancelled", u"FALSE");
    Set(u"ABORTONERROR", u"FALSE");
    Set(u"ABORTEDONERROR", u"FALSE");
    WriteBytes(payload_ / "readme.txt", "Read me first.\r\n");
    WriteBytes(payload_ / "sub" / "data.bin", test::MixedContent(200000, 1));
    WriteBytes(payload_ / "sub" / "deep" / "my notes.txt", test::MixedContent(30000, 2));
  }

  // Builds the path of a payload item as text under payload\.
  Text Payload(std::string_view relative) const { return scratch_ / ("payload\\" + std::string(relative)); }

  // Compress with every parameter given: P5 type, P6 switches, P7-P9 flags.
  Text Compress(const Text& archive, TextView password, TextView withFolder, TextView plain, TextView type,
                TextView switches, TextView create, TextView add, TextView freshen) {
    // The result variable is the tenth parameter here, after the three update flags.
    Run(RunCompress7ZipArchive, u"Compress 7Zip Archive",
        {archive, password, withFolder, plain, type, switches, create, add, freshen, u"RESULT"});
    return Get(u"RESULT");
  }

  Text Extract(const Text& archive, const Text& destination, TextView password, TextView overwrite = u"TRUE",
               TextView withoutPaths = u"FALSE") {
    // Unlike Compress, the result variable is the third parameter, before the password.
    Run(RunExtract7ZipArchive, u"Extract 7Zip Archive",
        {archive, destination, u"RESULT", password, overwrite, withoutPaths});
    return Get(u"RESULT");
  }

  Text Test(const Text& archive, TextView password) {
    Run(RunTest7ZipArchive, u"Test 7Zip Archive", {archive, password, u"RESULT"});
    return Get(u"RESULT");
  }

  Text List(const Text& archive, TextView password) {
    Run(RunList7ZipArchive, u"List 7Zip Archive", {archive, password, u"RESULT"});
    return Get(u"RESULT");
  }

  Text Delete(const Text& archive, TextView password, TextView entries) {
    Run(RunDelete7ZipArchive, u"Delete 7Zip Archive", {archive, password, entries, u"RESULT"});
    return Get(u"RESULT");
  }

  // The archive's items with their sizes, through the wrappers.
  std::map<std::string, std::string> ItemSizes(const Text& archive) {
    std::vector<Text> paths, sizes;
    Text error;
    // The options struct asks for sizes too; sizes is read by index next to paths, so both must
    // come back the same length.
    EXPECT_TRUE(ArchiveList(archive, u"", error, paths, {.sizes = &sizes}))
        << Utf8(error);
    std::map<std::string, std::string> items;
    for (size_t i = 0; i < paths.size(); ++i) items[Utf8(paths[i])] = Utf8(sizes[i]);
    return items;
  }

  // Each test gets a scratch folder named after itself, so tests do not share files.
  ScratchFolder scratch_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  // Built from scratch_, which is declared before it and so is constructed first.
  fs::path payload_ = scratch_.Path() / "payload";
  RunnerState runner_;
};

// Folders are listed as items of their own, next to the files.
const std::set<std::string> kPayloadItems = {"readme.txt", "sub", "sub\\data.bin", "sub\\deep",
                                             "sub\\deep\\my notes.txt"};

TEST_F(ArchiveCommands, CompressListTestExtractAndDeleteWithAndWithoutPassword) {
  // The same run is made once without a password and once with one, each on its own archive.
  for (const TextView password : {TextView(u""), TextView(u"s3cret pass")}) {
    SCOPED_TRACE(password.empty() ? "no password" : "password");
    const std::string tag = password.empty() ? "plain" : "secret";
    const Text archive = scratch_ / (tag + ".7z");
    // The folder "sub" is stored with its name, readme.txt plainly.
    EXPECT_EQ(Compress(archive, password, Payload("sub"), Payload("readme.txt"), u"0",
                       CompressionPreset(u"1", false, MachineProcessorCount()), u"TRUE", u"FALSE", u"FALSE"),
              kSuccess);
    // The last progress line names one of the compressed files, without its folder.
    EXPECT_TRUE(IsNamedProgressLine(Get(u"ZARP_thProgressText"), "(readme.txt|data.bin|my notes.txt)"))
        << Utf8(Get(u"ZARP_thProgressText"));

    const Text listed = List(archive, password);
    EXPECT_EQ(ListedItems(listed), kPayloadItems) << Utf8(listed);
    // The item whose name holds a blank is listed in quotes.
    EXPECT_NE(listed.find(u"\"sub\\deep\\my notes.txt\""), Text::npos) << Utf8(listed);

    EXPECT_EQ(Test(archive, password), kSuccess);

    // Two levels of this destination do not exist yet; the extraction creates them.
    const fs::path destination = scratch_.Path() / ("out-" + tag) / "new" / "tree";
    EXPECT_EQ(Extract(archive, test::PathText(destination), password), kSuccess);
    EXPECT_EQ(test::RelativeFiles(destination),
              (std::vector<std::string>{"readme.txt", "sub\\data.bin", "sub\\deep\\my notes.txt"}));
    EXPECT_EQ(ReadBytes(destination / "sub" / "data.bin"), ReadBytes(payload_ / "sub" / "data.bin"));
    EXPECT_TRUE(IsNamedProgressLine(Get(u"ZARP_thProgressText"), "(readme.txt|data.bin|my notes.txt)"))
        << Utf8(Get(u"ZARP_thProgressText"));

    if (!password.empty()) {
      EXPECT_NE(Test(archive, u"wrong"), kSuccess);
      // Test and Extract report a wrong password with results starting "#10".
      EXPECT_TRUE(Get(u"RESULT").starts_with(u"#10")) << Utf8(Get(u"RESULT"));

      // A wrong password writes nothing: a file of the same name in the
      // destination and one beside it stay as they were.
      const fs::path guarded = scratch_.Path() / "guarded";
      WriteBytes(guarded / "target" / "readme.txt", "keep me");
      WriteBytes(guarded / "beside.txt", "keep me too");
      const Text result = Extract(archive, test::PathText(guarded / "target"), u"wrong");
      EXPECT_NE(result, kSuccess);
      EXPECT_TRUE(result.starts_with(u"#10")) << Utf8(result);
      EXPECT_EQ(test::RelativeFiles(guarded), (std::vector<std::string>{"beside.txt", "target\\readme.txt"}));
      EXPECT_EQ(ReadBytes(guarded / "target" / "readme.txt"), "keep me");
      EXPECT_EQ(ReadBytes(guarded / "beside.txt"), "keep me too");
    }

    // Two items in one "|" list, one inside a folder and one at the top.
    EXPECT_EQ(Delete(archive, password, u"sub\\data.bin|readme.txt"), kSuccess);
    EXPECT_TRUE(std::regex_match(Utf8(Get(u"ZARP_thProgressText")), std::regex("([1-9][0-9]?|100)% complete")))
        << "the deletion reports the percent alone: " << Utf8(Get(u"ZARP_thProgressText"));
    EXPECT_EQ(ListedItems(List(archive, password)),
              (std::set<std::string>{"sub", "sub\\deep", "sub\\deep\\my notes.txt"}));
    // An item that is not in the archive is an error, not a silent success.
    EXPECT_EQ(Delete(archive, password, u"no such item"), u"#1014");
  }
}

TEST_F(ArchiveCommands, MissingArchivesAndFilesGiveTheLibrarysErrorText) {
  const Text missing = scratch_ / "missing.7z";
  // Only List puts "#ERROR\" before the library's text.
  EXPECT_EQ(List(missing, u""), u"#ERROR\\#1003");
  EXPECT_EQ(Extract(missing, scratch_ / "out", u""), u"#1003");
  EXPECT_EQ(Test(missing, u""), u"#1003");
  EXPECT_EQ(Delete(missing, u"", u"readme.txt"), u"#1003");
  EXPECT_EQ(Compress(scratch_ / "made.7z", u"", u"", Payload("not there.txt"), u"0", u"", u"TRUE", u"FALSE", u"FALSE"),
            u"#1014");
  // A compress that fails leaves no archive file behind.
  EXPECT_FALSE(fs::exists(scratch_.Path() / "made.7z"));
}

TEST_F(ArchiveCommands, TheResultVariableIsCreatedWhenMissingAndFollowsItsName) {
  const Text archive = scratch_ / "named.7z";
  // Empty add and freshen flags count as not set; the result goes to a variable named Packed.
  Run(RunCompress7ZipArchive, u"Compress 7Zip Archive",
      {archive, u"", u"", Payload("readme.txt"), u"0", u"", u"TRUE", u"", u"", u"Packed"});
  // The name given in mixed case is found as PACKED, and the variable did not exist before the
  // command.
  EXPECT_TRUE(VariableExists(u"PACKED"));
  EXPECT_EQ(Get(u"PACKED"), kSuccess);

  // No result variable named: the command still does its work.
  Run(RunExtract7ZipArchive, u"Extract 7Zip Archive", {archive, scratch_ / "quiet", u"", u"", u"TRUE", u""});
  EXPECT_TRUE(fs::exists(scratch_.Path() / "quiet" / "readme.txt"));
}

TEST_F(ArchiveCommands, ArchiveTypeOutsideTheTableReusesThePreviousCommandsType) {
  struct Step {
    TextView type;
    std::string_view signature;
    size_t offset;
  };
  // The 7z signature, given with its length so the string view covers exactly these six bytes.
  constexpr std::string_view kSevenZip("7z\xBC\xAF\x27\x1C", 6);
  // Each step makes a new archive: "9" and "" reuse the type of the step before, zip and then tar.
  // Tar is recognised by "ustar" at offset 257.
  const Step steps[] = {
      {u"9", kSevenZip, 0},  // at start the previous code is 7z
      {u"1", "PK\x03\x04", 0}, {u"9", "PK\x03\x04", 0}, {u"2", "ustar", 257}, {u"", "ustar", 257}, {u"0", kSevenZip, 0},
  };
  int index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("step " + std::to_string(index) + ", type \"" + Utf8(step.type) + "\"");
    const Text archive = scratch_ / ("typed" + std::to_string(index++) + ".bin");
    ASSERT_EQ(Compress(archive, u"", u"", Payload("readme.txt"), step.type, u"", u"TRUE", u"", u""), kSuccess);
    const std::string bytes = ReadBytes(fs::path(Wide(archive)));
    // Guards the substr below against archives too short to hold the signature.
    ASSERT_GE(bytes.size(), step.offset + step.signature.size());
    EXPECT_EQ(bytes.substr(step.offset, step.signature.size()), step.signature);
  }
}

TEST_F(ArchiveCommands, UpdateModeFlagsAndTheModeThatPersists) {
  const Text archive = scratch_ / "updated.7z";
  const Text a = Payload("a.txt");
  const Text b = Payload("b.txt");
  WriteBytes(payload_ / "a.txt", "one");
  WriteBytes(payload_ / "b.txt", "bee");
  // The archive starts with a.txt holding 3 bytes.
  ASSERT_EQ(Compress(archive, u"", u"", a, u"0", u"", u"TRUE", u"", u""), kSuccess);

  // a.txt changes, with a time older than the archived one.
  WriteBytes(payload_ / "a.txt", "twotwo");
  FILETIME old{};
  // 1 January 2001, older than the archived copy of a.txt.
  SYSTEMTIME stamp{2001, 1, 1, 1, 0, 0, 0, 0};
  SystemTimeToFileTime(&stamp, &old);
  HANDLE file = CreateFileW(Wide(a), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Only the last-write time is set back; creation and access times stay as they were.
  SetFileTime(file, nullptr, nullptr, &old);
  CloseHandle(file);

  struct Step {
    const char* what;
    Text entry;
    TextView create, add, freshen;
    std::map<std::string, std::string> items;
  };
  // Each step runs against the archive the step before left, and the item sizes show which copy of
  // a.txt is stored: 3 bytes is old, 6 is new. Freshen skips the older file, add replaces it
  // anyway, and create starts the archive anew.
  const Step steps[] = {
      {"add and freshen: the last flag, freshen, wins", a, u"", u"TRUE", u"TRUE", {{"a.txt", "3"}}},
      {"no flag keeps freshen", a, u"", u"", u"", {{"a.txt", "3"}}},
      {"add replaces even an older file", a, u"FALSE", u"TRUE", u"FALSE", {{"a.txt", "6"}}},
      {"add keeps the other items", b, u"", u"TRUE", u"", {{"a.txt", "6"}, {"b.txt", "3"}}},
      {"create makes the archive anew", b, u"TRUE", u"", u"", {{"b.txt", "3"}}},
      {"no flag keeps create", a, u"", u"", u"", {{"a.txt", "6"}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_EQ(Compress(archive, u"", u"", step.entry, u"0", u"", step.create, step.add, step.freshen), kSuccess);
    EXPECT_EQ(ItemSizes(archive), step.items);
  }
}

TEST_F(ArchiveCommands, PathFlagExtractsEveryFileIntoTheDestinationItself) {
  const Text archive = scratch_ / "flat.7z";
  ASSERT_EQ(Compress(archive, u"", Payload("sub"), Payload("readme.txt"), u"0", u"", u"TRUE", u"", u""), kSuccess);
  const fs::path destination = scratch_.Path() / "flat";
  // The last argument asks for extraction without paths, so the folder names inside the archive
  // are dropped.
  EXPECT_EQ(Extract(archive, test::PathText(destination), u"", u"TRUE", u"TRUE"), kSuccess);
  EXPECT_EQ(test::RelativeFiles(destination), (std::vector<std::string>{"data.bin", "my notes.txt", "readme.txt"}));
}

TEST_F(ArchiveCommands, OverwriteFlagDecidesAboutExistingFiles) {
  const Text archive = scratch_ / "overwrite.7z";
  ASSERT_EQ(Compress(archive, u"", u"", Payload("readme.txt"), u"0", u"", u"TRUE", u"", u""), kSuccess);
  const fs::path destination = scratch_.Path() / "existing";
  for (const bool overwrite : {false, true}) {
    // The old file is rewritten on each pass, so the overwrite pass starts from the same state.
    WriteBytes(destination / "readme.txt", "old");
    EXPECT_EQ(Extract(archive, test::PathText(destination), u"", overwrite ? u"TRUE" : u"FALSE"), kSuccess);
    EXPECT_EQ(ReadBytes(destination / "readme.txt"), overwrite ? "Read me first.\r\n" : "old");
  }
}

// Sets ZARP_IsCancelled from another thread once the worker reports work
// on one of the files (a line "<file>, <n>% complete"), as the cancel
// button of a page would, and keeps that line.
class CancelOnProgress {
 public:
  // The thread starts in the constructor. It writes seen_, which is declared before thread_ and so
  // exists before the thread runs.
  explicit CancelOnProgress(const std::string& filePattern)
      : thread_([this, filePattern] {
          // Gives up after 60 seconds, so a run that never names a file cannot hang the test.
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          while (std::chrono::steady_clock::now() < deadline) {
            const Text text = GetVariable(u"ZARP_thProgressText");
            if (IsNamedProgressLine(text, filePattern)) {
              seen_ = text;
              SetVariable(u"ZARP_IsCancelled", u"TRUE", u"Test");
              return;
            }
            // Polls every millisecond, fast enough to cancel partway through.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  // Joins, so the thread never outlives the object it writes to.
  ~CancelOnProgress() { Join(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  // Read only after Join; before that the thread may still be writing it.
  const Text& Seen() const { return seen_; }

 private:
  Text seen_;
  std::thread thread_;
};

TEST_F(ArchiveCommands, CancelStopsALongExtractionAndFollowsTheCancelRules) {
  // Two thousand small files: extracting them takes long enough to be
  // cancelled half-way, building them takes a moment.
  constexpr int kFiles = 2000;
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%04d.txt", i);
    // Each file is 600 to 1099 bytes, with its own content.
    WriteBytes(payload_ / "many" / name, test::MixedContent(600 + i % 500, i));
  }
  const Text archive = scratch_ / "many.7z";
  Text error;
  // Built through the wrapper and not the command, so the command's persistent codes do not affect
  // the archive.
  ASSERT_TRUE(ArchiveCreate(archive, u"", CompressionPreset(u"0", false, MachineProcessorCount()), nullptr, nullptr,
                            {Payload("many")}, {}, error, QVX_UPDATE_CREATE, QVX_TYPE_7Z))
      << Utf8(error);

  for (const bool abortOnError : {false, true}) {
    SCOPED_TRACE(abortOnError ? "ABORTONERROR" : "without ABORTONERROR");
    // Everything the previous pass changed is reset, including runner_, whose endRequested the
    // last pass may have set.
    Set(u"ZARP_IsCancelled", u"FALSE");
    Set(u"ABORTONERROR", abortOnError ? u"TRUE" : u"FALSE");
    Set(u"ABORTEDONERROR", u"FALSE");
    Set(u"ZARP_thProgressText", u"");
    runner_ = RunnerState();
    DeleteVariable(u"RESULT");
    const fs::path destination = scratch_.Path() / (abortOnError ? "cancel-abort" : "cancel");

    CancelOnProgress cancel("f[0-9]{4}\\.txt");
    Run(RunExtract7ZipArchive, u"Extract 7Zip Archive",
        {archive, test::PathText(destination), u"RESULT", u"", u"TRUE", u"FALSE"});
    // Joined before checking, so Seen and the cancel flag are final.
    cancel.Join();

    EXPECT_FALSE(cancel.Seen().empty()) << "progress naming a file was seen";
    const std::vector<std::string> extracted = test::RelativeFiles(destination);
    EXPECT_LT(extracted.size(), static_cast<size_t>(kFiles)) << "the extraction stopped early";
    for (const std::string& file : extracted) {
      // Only whole, final file names remain; no temporary file is left behind.
      EXPECT_TRUE(std::regex_match(file, std::regex("many\\\\f[0-9]{4}\\.txt"))) << "left behind: " << file;
    }
    EXPECT_TRUE(VariableExists(u"RESULT"));
    // With ABORTONERROR the cancel ends the script and no result is written. Without it, the
    // command reports the library's stopped-operation text and sets ABORTEDONERROR.
    if (abortOnError) {
      EXPECT_TRUE(runner_.endRequested) << "the cancel ends the script";
      EXPECT_EQ(Get(u"RESULT"), u"") << "a script that ends writes no result";
      EXPECT_EQ(Get(u"ABORTEDONERROR"), u"FALSE");
    } else {
      EXPECT_FALSE(runner_.endRequested);
      EXPECT_EQ(Get(u"RESULT"), u"#1013") << "the library's text for a stopped operation";
      EXPECT_EQ(Get(u"ABORTEDONERROR"), u"TRUE");
    }
    // The engine is no longer busy in either case.
    EXPECT_FALSE(engine.busy);
  }
}

// A watchdog period of zero gives the worker up as soon as the wait sees the
// cancel, here while it is decoding a large file. The command reports that
// and goes on; the abandoned worker runs on until its next progress report
// is answered with "stop", writes no progress, and leaves no partial file.
TEST_F(ArchiveCommands, AnExtractionGivenUpByTheWatchdogLeavesNoPartialFile) {
  // 48 MiB, so the worker is still decoding this file when the cancel arrives.
  const std::string big = test::MixedContent(48 << 20, 7);
  WriteBytes(payload_ / "large" / "big.bin", big);
  WriteBytes(payload_ / "large" / "small.txt", "small");
  const Text archive = scratch_ / "large.7z";
  Text error;
  ASSERT_TRUE(ArchiveCreate(archive, u"", CompressionPreset(u"0", false, MachineProcessorCount()), nullptr, nullptr,
                            {Payload("large")}, {}, error, QVX_UPDATE_CREATE, QVX_TYPE_7Z))
      << Utf8(error);
  const fs::path destination = scratch_.Path() / "given-up";
  // A partial file the worker still holds open may be queued for deletion at the next start.
  const testing::PendingRenamesGuard pendingRenames;
  engine.watchdogInterval = std::chrono::milliseconds(0);
  // Counted first, so workers abandoned by earlier tests are not confused with this one.
  const int abandonedBefore = AbandonedWorkersRunning();

  {
    CancelOnProgress cancel("big\\.bin");
    EXPECT_EQ(Extract(archive, test::PathText(destination), u""),
              u"The archive worker stopped responding after the cancel and was abandoned");
    cancel.Join();
    EXPECT_FALSE(cancel.Seen().empty());
  }
  EXPECT_EQ(Get(u"ABORTEDONERROR"), u"TRUE");
  EXPECT_FALSE(engine.busy);

  // A marker value: if the abandoned worker still reported progress, it would overwrite this text.
  Set(u"ZARP_thProgressText", u"after the command");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waits up to 60 seconds for the abandoned worker to finish on its own.
  while (AbandonedWorkersRunning() > abandonedBefore && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(AbandonedWorkersRunning(), abandonedBefore) << "the abandoned worker stopped on its own";
  EXPECT_EQ(Get(u"ZARP_thProgressText"), u"after the command") << "no progress from the abandoned worker";
  // Whatever the worker had finished stays whole; nothing else is left.
  for (const std::string& file : test::RelativeFiles(destination)) {
    if (file == "large\\big.bin") {
      // Compared with == rather than EXPECT_EQ so that a failure does not print 48 MiB of content.
      EXPECT_TRUE(ReadBytes(destination / "large" / "big.bin") == big) << "a partial big.bin";
    } else {
      EXPECT_EQ(file, "large\\small.txt");
    }
  }
}

}  // namespace
}  // namespace quorvex

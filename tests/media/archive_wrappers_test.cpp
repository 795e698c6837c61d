/*
 * Exercises the archive wrappers end to end on 7z archives built from a small payload, which each
 * test writes afresh in a scratch folder of its own: creating with every compression preset, then
 * listing, testing, extracting, deleting and reporting errors. The fixture's Create helper wraps
 * ArchiveCreate and fails the test on any error text. The List helper wraps ArchiveList and
 * returns sorted paths, so they compare directly with kPayloadItems. Failures come back as code
 * texts such as "#1003" in the error out-parameter, while the return value says whether the call
 * succeeded. A last test checks the folder, under the local application data folder, where the
 * library prepares its engine.
 */
#include "media/archive_wrappers.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <set>

#include "media/compression_presets.h"
#include "media/machine_facts.h"
#include "media_test_support.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

// The password holds a non-ASCII letter and a space, so each round trip also checks how the
// password text is passed on.
constexpr char16_t kPassword[] = u"s\u00e9cret pass";

// Overwrite callback that answers QVX_OVERWRITE_NO for every file, whatever the overwrite flag
// says.
int32_t WINAPI KeepExisting(const wchar_t*, uint64_t, const FILETIME*, uint32_t, const wchar_t*, uint64_t,
                            const FILETIME*, uint32_t, int32_t, void*) {
  return QVX_OVERWRITE_NO;
}

// Progress callback that always returns 0, the answer that stops the call; the error test expects
// #1013 from it.
int32_t WINAPI StopAtOnce(const wchar_t*, uint64_t, uint64_t) { return 0; }

// A small payload: a file at the top, one in a folder and one with a space
// in its name one level deeper.
class ArchiveWrappers : public ::testing::Test {
 protected:
  // The two deeper files get generated content, which the listing test needs to pack into fewer
  // bytes than it unpacks to.
  void SetUp() override {
    WriteBytes(source_ / "readme.txt", "Read me first.\r\n");
    WriteBytes(source_ / "sub" / "data.bin", test::MixedContent(200000, 1));
    WriteBytes(source_ / "sub" / "deep" / "my notes.txt", test::MixedContent(30000, 2));
  }

  // Everything below the payload folder, stored without the folder's name.
  std::vector<Text> Everything() const { return {test::PathText(source_) + u"\\*.*"}; }

  // Expects empty error text and exactly one creation attempt, and returns ArchiveCreate's result
  // so the caller can assert it; the update mode and type are always create and 7z.
  bool Create(const Text& archive, TextView switches, TextView password = u"") {
    std::vector<ArchiveCreateAttempt> attempts;
    Text error;
    const bool created = ArchiveCreate(archive, password, switches, nullptr, nullptr, {}, Everything(), error,
                                       QVX_UPDATE_CREATE, QVX_TYPE_7Z, {}, &attempts);
    EXPECT_EQ(error, u"");
    EXPECT_EQ(attempts.size(), 1u);
    return created;
  }

  // Fails the test if listing fails, then sorts the paths so the order matches kPayloadItems.
  std::vector<Text> List(const Text& archive, TextView password = u"") {
    std::vector<Text> paths;
    Text error;
    EXPECT_TRUE(ArchiveList(archive, password, error, paths))
        << TextToUtf8(error);
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  // Compares the two folders' relative file lists first, then the bytes of every source file
  // against its extracted copy.
  void ExpectSameFiles(const fs::path& extracted) {
    EXPECT_EQ(test::RelativeFiles(extracted), test::RelativeFiles(source_));
    for (const std::string& file : test::RelativeFiles(source_)) {
      EXPECT_EQ(ReadBytes(extracted / fs::path(Utf8ToText(file))), ReadBytes(source_ / fs::path(Utf8ToText(file))))
          << file;
    }
  }

  // The scratch folder is named after the running test, so each test works in a folder of its own.
  ScratchFolder scratch_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  fs::path source_ = scratch_.Path() / "payload";
  // Every preset built below is given this processor count.
  const unsigned processors_ = MachineProcessorCount();
};

// Sorted expected listing, relative to the payload folder because Everything() adds "\*.*":
// folders are items of their own, and the separators are backslashes.
const std::vector<Text> kPayloadItems = {u"readme.txt", u"sub", u"sub\\data.bin", u"sub\\deep",
                                         u"sub\\deep\\my notes.txt"};

TEST_F(ArchiveWrappers, RoundTripsEveryPresetWithAndWithoutHeaderEncryption) {
  // Seven levels, each with plain and with encrypted headers, give fourteen archives.
  for (const char16_t* level : {u"0", u"1", u"2", u"3", u"4", u"5", u"6"}) {
    for (const bool headerEncryption : {false, true}) {
      SCOPED_TRACE(TextToUtf8(level) + (headerEncryption ? " encrypted headers" : " plain headers"));
      const Text archive = scratch_ / ("preset" + TextToUtf8(level) + (headerEncryption ? "e" : "p") + ".7z");
      ASSERT_TRUE(Create(archive, CompressionPreset(level, headerEncryption, processors_), kPassword));

      EXPECT_EQ(List(archive, kPassword), kPayloadItems);
      std::vector<Text> paths;
      Text error;
      // Without the password, an archive with plain headers still lists and leaves no error, while
      // one with encrypted headers fails and leaves error text.
      EXPECT_EQ(ArchiveList(archive, u"", error, paths),
                !headerEncryption);
      EXPECT_EQ(error.empty(), !headerEncryption) << TextToUtf8(error);

      EXPECT_TRUE(ArchiveTest(archive, kPassword, error, nullptr, nullptr)) << TextToUtf8(error);
      // A wrong password fails with an error starting "#10"; the test does not fix the rest of the
      // code.
      EXPECT_FALSE(ArchiveTest(archive, u"wrong", error, nullptr, nullptr));
      EXPECT_TRUE(error.starts_with(u"#10")) << TextToUtf8(error);

      // Each archive extracts to a folder named after its own file, so the fourteen extractions
      // never overlap.
      const fs::path destination = scratch_.Path() / "out" / fs::path(archive).filename();
      EXPECT_TRUE(ArchiveExtract(archive, kPassword, test::PathText(destination), error))
          << TextToUtf8(error);
      ExpectSameFiles(destination);
    }
  }
}

TEST_F(ArchiveWrappers, ListsSizesPackedSizesDatesAndAttributes) {
  // A fixed modification time and a hidden file.
  SYSTEMTIME stamp{2021, 6, 2, 15, 12, 34, 56, 0};
  FILETIME modified{};
  ASSERT_TRUE(SystemTimeToFileTime(&stamp, &modified));
  // Only regular files get the fixed time, and the loop below checks dates for files alone.
  for (const auto& entry : fs::recursive_directory_iterator(source_)) {
    if (!entry.is_regular_file()) continue;
    HANDLE file = CreateFileW(entry.path().c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFileTime(file, nullptr, nullptr, &modified);
    CloseHandle(file);
  }
  // Only readme.txt is hidden, so the hidden bit must appear on that item and on no other.
  SetFileAttributesW((source_ / "readme.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  FILETIME localModified{};
  SYSTEMTIME local{};
  FileTimeToLocalFileTime(&modified, &localModified);
  FileTimeToSystemTime(&localModified, &local);
  char expectedDate[32];
  std::snprintf(expectedDate, sizeof expectedDate, "%04u-%02u-%02u %02u:%02u:%02u", local.wYear, local.wMonth,
                local.wDay, local.wHour, local.wMinute, local.wSecond);

  const Text archive = scratch_ / "listed.7z";
  ASSERT_TRUE(Create(archive, CompressionPreset(u"4", false, processors_)));
  // dates starts with a stale entry; the size checks below show that ArchiveList replaces it
  // rather than appending.
  std::vector<Text> dates{u"stale"}, packedSizes, sizes, attributes, paths;
  Text error;
  // The archive is named through a "sub\..\" detour, with normalise set.
  ASSERT_TRUE(ArchiveList(scratch_ / "sub\\..\\listed.7z", u"", error, paths,
                          {.normalise = true,
                           .dates = &dates,
                           .packedSizes = &packedSizes,
                           .sizes = &sizes,
                           .attributes = &attributes}))
      << TextToUtf8(error);
  ASSERT_EQ(paths.size(), kPayloadItems.size());
  ASSERT_EQ(dates.size(), paths.size());
  ASSERT_EQ(sizes.size(), paths.size());
  int64_t totalSize = 0, totalPacked = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(TextToUtf8(paths[i]));
    int64_t size = 0, packed = 0, attributeBits = 0;
    ASSERT_TRUE(ParseInt64(sizes[i], size));
    ASSERT_TRUE(ParseInt64(packedSizes[i], packed));
    ASSERT_TRUE(ParseInt64(attributes[i], attributeBits));
    totalSize += size;
    totalPacked += packed;
    const fs::path onDisk = source_ / fs::path(paths[i]);
    // For folders only the directory bit is checked, but their sizes still count towards the
    // totals.
    if (fs::is_directory(onDisk)) {
      EXPECT_TRUE(attributeBits & FILE_ATTRIBUTE_DIRECTORY);
      continue;
    }
    EXPECT_EQ(size, static_cast<int64_t>(fs::file_size(onDisk)));
    EXPECT_EQ(TextToUtf8(dates[i]), expectedDate);
    EXPECT_EQ((attributeBits & FILE_ATTRIBUTE_HIDDEN) != 0, paths[i] == u"readme.txt");
  }
  // A packed total above zero yet below the unpacked total shows that preset 4 really compressed.
  EXPECT_GT(totalPacked, 0);
  EXPECT_LT(totalPacked, totalSize);
}

TEST_F(ArchiveWrappers, ExtractsWithoutPathsSubsetsAndHonoursOverwrite) {
  const Text archive = scratch_ / "options.7z";
  ASSERT_TRUE(Create(archive, CompressionPreset(u"2", false, processors_)));
  Text error;

  const fs::path flat = scratch_.Path() / "flat";
  // Without paths, all three files land side by side in one folder.
  ASSERT_TRUE(ArchiveExtract(archive, u"", test::PathText(flat), error, {.withoutPaths = true}))
      << TextToUtf8(error);
  EXPECT_EQ(test::RelativeFiles(flat), (std::vector<std::string>{"data.bin", "my notes.txt", "readme.txt"}));

  const fs::path subset = scratch_.Path() / "subset";
  const std::vector<Text> entries = {u"sub\\deep\\my notes.txt", u"readme.txt"};
  // This destination ends with a backslash, unlike the others, and only the two named entries come
  // out, each with its folder path.
  ASSERT_TRUE(ArchiveExtract(archive, u"", test::PathText(subset) + u"\\", error, {.entries = &entries}))
      << TextToUtf8(error);
  EXPECT_EQ(test::RelativeFiles(subset), (std::vector<std::string>{"readme.txt", "sub\\deep\\my notes.txt"}));

  // An existing file stays unless overwrite is on.
  const fs::path existing = scratch_.Path() / "existing";
  WriteBytes(existing / "readme.txt", "old");
  const std::vector<Text> readme = {u"readme.txt"};
  // Without overwrite, the old file is kept and the call still counts as a success.
  ASSERT_TRUE(ArchiveExtract(archive, u"", test::PathText(existing), error, {.entries = &readme}))
      << TextToUtf8(error);
  EXPECT_EQ(ReadBytes(existing / "readme.txt"), "old");
  ASSERT_TRUE(ArchiveExtract(archive, u"", test::PathText(existing), error, {.entries = &readme, .overwrite = true}))
      << TextToUtf8(error);
  EXPECT_EQ(ReadBytes(existing / "readme.txt"), "Read me first.\r\n");

  // A caller's overwrite callback decides instead of the flag.
  WriteBytes(existing / "readme.txt", "old");
  // The call still succeeds when the callback keeps the file.
  ASSERT_TRUE(ArchiveExtract(archive, u"", test::PathText(existing), error,
                             {.overwriteCallback = KeepExisting, .entries = &readme, .overwrite = true}))
      << TextToUtf8(error);
  EXPECT_EQ(ReadBytes(existing / "readme.txt"), "old");
}

TEST_F(ArchiveWrappers, DeletesEntries) {
  const Text archive = scratch_ / "delete.7z";
  ASSERT_TRUE(Create(archive, CompressionPreset(u"1", false, processors_)));
  Text error;
  // Removing the one file in sub\deep leaves that folder listed as an item of its own.
  EXPECT_TRUE(ArchiveDelete(archive, u"", error, nullptr, nullptr, {u"sub\\deep\\my notes.txt"})) << TextToUtf8(error);
  EXPECT_EQ(error, u"");
  EXPECT_EQ(List(archive), (std::vector<Text>{u"readme.txt", u"sub", u"sub\\data.bin", u"sub\\deep"}));
  // Naming an item the archive does not hold fails with #1014.
  EXPECT_FALSE(ArchiveDelete(archive, u"", error, nullptr, nullptr, {u"no such item"}));
  EXPECT_EQ(error, u"#1014");
}

TEST_F(ArchiveWrappers, RemovesDuplicateEntriesBeforeCompressing) {
  const Text archive = scratch_ / "duplicates.7z";
  const Text readme = test::PathText(source_ / "readme.txt");
  std::vector<ArchiveCreateAttempt> attempts;
  Text error;
  // The same file is named three times, once in capitals, and ends up as a single item; its name
  // is compared ignoring case, since the test does not fix which spelling is kept.
  ASSERT_TRUE(ArchiveCreate(archive, u"", CompressionPreset(u"1", false, processors_), nullptr, nullptr, {},
                            {readme, UpperText(readme), readme}, error, QVX_UPDATE_CREATE, QVX_TYPE_7Z, {}, &attempts))
      << TextToUtf8(error);
  const std::vector<Text> listed = List(archive);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(EqualsIgnoreCase(listed[0], u"readme.txt")) << TextToUtf8(listed[0]);
}

TEST_F(ArchiveWrappers, ReportsLibraryErrorsAsCodeTexts) {
  const Text archive = scratch_ / "errors.7z";
  ASSERT_TRUE(Create(archive, CompressionPreset(u"1", false, processors_)));
  WriteBytes(scratch_.Path() / "not an archive.7z", "plain text, not an archive");
  Text error;
  // paths starts with a stale entry, and a failed listing must leave it empty.
  std::vector<Text> paths{u"stale"};

  EXPECT_FALSE(ArchiveList(scratch_ / "missing.7z", u"", error, paths));
  EXPECT_EQ(error, u"#1003");
  EXPECT_TRUE(paths.empty());
  // Extracting everything lists first, so its failure is the listing's.
  EXPECT_FALSE(ArchiveExtract(scratch_ / "missing.7z", u"", scratch_ / "out", error));
  EXPECT_EQ(error, u"#1003");
  // A file that is not an archive gives #1004, while a missing one gives #1003.
  EXPECT_FALSE(ArchiveTest(scratch_ / "not an archive.7z", u"", error, nullptr, nullptr));
  EXPECT_EQ(error, u"#1004");

  std::vector<ArchiveCreateAttempt> attempts;
  // An unknown switch makes creation fail with #1012 after a single attempt.
  EXPECT_FALSE(ArchiveCreate(scratch_ / "bad.7z", u"", u"-qq=bad", nullptr, nullptr, {}, {scratch_ / "payload"},
                             error, QVX_UPDATE_CREATE, QVX_TYPE_7Z, {}, &attempts));
  EXPECT_EQ(error, u"#1012");
  EXPECT_EQ(attempts.size(), 1u);

  // A progress callback that asks to stop cancels the call.
  EXPECT_FALSE(ArchiveExtract(archive, u"", scratch_ / "stopped", error, {.progress = StopAtOnce}));
  EXPECT_EQ(error, u"#1013");
}

TEST(ArchiveLibraryFolder, IsPreparedInTheLocalApplicationDataFolder) {
  wchar_t localAppData[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, localAppData)));
  // LibraryFolderAtStart describes the library folder as it was before these tests ran: its
  // location, and whether an engine planted there was removed.
  const test::LibraryFolderStart& start = test::LibraryFolderAtStart();
  EXPECT_EQ(start.folder, FromWide(localAppData) + u"\\DORIV\\");
  EXPECT_TRUE(start.plantedEngineRemoved);
  // The library places its engine there on first use.
  ScratchFolder scratch("LibraryFolder");
  const Text archive = scratch / "probe.7z";
  WriteBytes(scratch.Path() / "probe.txt", "probe");
  Text error;
  // Empty switches are enough for the first use that puts the engine in place.
  ASSERT_TRUE(ArchiveCreate(archive, u"", u"", nullptr, nullptr, {}, {scratch / "probe.txt"}, error,
                            QVX_UPDATE_CREATE, QVX_TYPE_7Z))
      << TextToUtf8(error);
  // After that first creation, the library's engine is present in the prepared folder.
  EXPECT_TRUE(fs::exists(fs::path(Wide(start.folder)) / "7z.dll"));
}

}  // namespace
}  // namespace quorvex

// Archives made and read back through the library: every compression preset
// the engine uses, each archive type, update modes, entry forms, listing,
// testing, extraction options and deletion; and 7zz-made archives read
// through the library.
#include <algorithm>
#include <set>

#include "archive_test_support.h"

namespace archive_test {
namespace {

// Expected TreeOf result for the payload fixture, with folders marked by a trailing backslash. Its
// eight entries also serve as the item count of 7zz archives made from payload's contents.
const std::vector<std::wstring> kPayloadTree = {
    L"empty\\",          L"name with space.txt", L"sub\\",       L"sub\\deeper\\",
    L"sub\\deeper\\deep.bin", L"sub\\inner.txt",      L"top.txt",    L"\u00FCn\u00EFc\u00F6d\u00E9.txt",
};

// Takes its argument by value and returns a sorted copy. TreeOf's result is compared with Sorted
// lists throughout, so TreeOf must return its names in the same sorted order.
std::vector<std::wstring> Sorted(std::vector<std::wstring> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Every file of payload\ has the same bytes below root.
void ExpectPayloadAt(const std::wstring& root) {
  EXPECT_EQ(TreeOf(root), Sorted(kPayloadTree));
  for (const std::wstring& name : kPayloadTree) {
    // Folders have no bytes to compare; the tree comparison above already covers them.
    if (name.back() == L'\\') continue;
    EXPECT_EQ(ReadFileBytes(root + L"\\" + name), ReadFileBytes(Fixture(L"payload\\" + name)))
        << "content differs";
  }
}

std::wstring BigZeroFile() {
  // Larger than three quarters of 64 MiB, so 7-Zip keeps a 64 MiB dictionary
  // instead of shrinking it to the data.
  static const std::wstring path = [] {
    const std::wstring file = Fixture(L"work\\zeros.bin");
    // The result is ignored, so a work folder that already exists does not stop the write.
    CreateDirectoryW(Fixture(L"work").c_str(), nullptr);
    WriteFileBytes(file, std::string(60'000'000, '\0'));
    return file;
  }();
  return path;
}

int32_t WINAPI CountingProgress(const wchar_t*, uint64_t done, uint64_t total);
int progressCalls = 0;
uint64_t lastDone = 0, lastTotal = 0;
// Keeps the call count and the last done and total values in globals, which each test resets
// before use. It returns 1 so the operation continues.
int32_t WINAPI CountingProgress(const wchar_t*, uint64_t done, uint64_t total) {
  ++progressCalls;
  lastDone = done;
  lastTotal = total;
  return 1;
}

// A set collapses names that are reported more than once and ignores their order. Tests clear it
// before each call they check.
std::set<std::wstring> namesTold;
int32_t WINAPI RecordingName(const wchar_t* name, int32_t) {
  namesTold.insert(name);
  return 1;
}

class RoundTrip : public ArchiveTest {};

TEST_F(RoundTrip, EveryPresetWithAndWithoutHeaderEncryptionAndPassword) {
  const std::wstring scratch = ScratchFolder();
  const Entries payload{Fixture(L"payload")};
  // Seven presets times three variants give 21 archives, each created, listed, tested, extracted
  // and then deleted within its own pass.
  for (int preset = 0; preset <= 6; ++preset) {
    for (int variant = 0; variant < 3; ++variant) {
      // 0: no password; 1: password, names visible; 2: password, names encrypted.
      const bool encryptNames = variant == 2;
      // The password holds a space and a non-ASCII letter, so it must reach the engine as a full
      // wide string.
      const wchar_t* password = variant == 0 ? nullptr : L"Pa55 w\u00F6rd";
      SCOPED_TRACE(testing::Message() << "preset " << preset << " variant " << variant);
      const std::wstring archive = scratch + L"\\p" + std::to_wstring(preset) + L"_" + std::to_wstring(variant) + L".7z";
      ASSERT_EQ(Create(archive, QVX_TYPE_7Z, &payload, nullptr, PresetSwitches(preset, encryptNames).c_str(), password),
                QVX_ERROR_NONE);

      // Listing needs the password only when the names are encrypted.
      if (encryptNames) {
        const QvxListRecord* first = nullptr;
        int32_t count = 0;
        // With names encrypted, opening without a password must fail at once with
        // QVX_ERROR_PASSWORD_REQUIRED rather than return an empty listing.
        EXPECT_EQ(OpenListArchive(archive.c_str(), 0, nullptr, nullptr, nullptr, 0, nullptr, &first, &count), nullptr);
        EXPECT_EQ(GetLastArchiveError(), QVX_ERROR_PASSWORD_REQUIRED);
      }
      const std::vector<Listed> list = ListOf(archive, password);
      // The entry was given with its folder, so the archive also holds a "payload" item on top of
      // the eight tree items: nine in all.
      EXPECT_EQ(list.size(), kPayloadTree.size() + 1);  // and "payload" itself
      const Listed* deep = FindListed(list, L"payload\\sub\\deeper\\deep.bin");
      ASSERT_NE(deep, nullptr);
      // deep.bin holds 256 × 300 = 76,800 bytes.
      EXPECT_EQ(deep->size, 256u * 300);

      EXPECT_TRUE(TestArchive(archive.c_str(), 0, nullptr, nullptr, 0, password, nullptr, nullptr))
          << GetLastArchiveError();
      const std::wstring destination = scratch + L"\\x" + std::to_wstring(preset) + L"_" + std::to_wstring(variant);
      ASSERT_EQ(Extract(archive, destination, nullptr, true, password), QVX_ERROR_NONE);
      ExpectPayloadAt(destination + L"\\payload");
      RemoveTree(destination);
      // The kept copies are every password variant (14) plus the plain archives of presets 0 and
      // 6, 16 files in all. FALSE lets a copy from an earlier run be replaced.
      if (variant != 0 || preset == 0 || preset == 6) {
        // Kept for check_outputs.sh, which reads them with 7zz.
        const std::wstring kept = OutputFolder() + L"\\preset" + std::to_wstring(preset) + L"_" +
                                  std::to_wstring(variant) + L".7z";
        EXPECT_TRUE(CopyFileW(archive.c_str(), kept.c_str(), FALSE));
      }
      DeleteFileW(archive.c_str());
    }
  }
}

TEST_F(RoundTrip, PresetMethodsTakeEffectOnLargeData) {
  // The dictionary sizes only show when the data is larger than them; these
  // archives are checked with "7zz l -slt" after the run.
  const Entries files{BigZeroFile(), Fixture(L"payload\\top.txt")};
  for (int preset : {1, 2, 3, 4}) {
    SCOPED_TRACE(preset);
    const std::wstring archive = OutputFolder() + L"\\methods" + std::to_wstring(preset) + L".7z";
    // These archives are written straight into OutputFolder() and kept there, unlike the scratch
    // archives of the other tests.
    ASSERT_EQ(Create(archive, QVX_TYPE_7Z, nullptr, &files, PresetSwitches(preset, false).c_str()), QVX_ERROR_NONE);
    const std::vector<Listed> list = ListOf(archive);
    const Listed* zeros = FindListed(list, L"zeros.bin");
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(zeros->size, 60'000'000u);
    EXPECT_TRUE(TestArchive(archive.c_str(), 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr));
  }
}

TEST_F(RoundTrip, EveryArchiveTypeIsWrittenAndReadBack) {
  const std::wstring scratch = ScratchFolder();
  struct Case {
    int32_t type;
    const wchar_t* extension;
    bool oneFile;
  };
  // oneFile marks the stream formats, which get a single file instead of the payload tree.
  const Case cases[] = {{QVX_TYPE_7Z, L"7z", false},    {QVX_TYPE_ZIP, L"zip", false},
                        {QVX_TYPE_TAR, L"tar", false},  {QVX_TYPE_WIM, L"wim", false},
                        {QVX_TYPE_XZ, L"xz", true},     {QVX_TYPE_GZIP, L"gz", true},
                        {QVX_TYPE_BZIP2, L"bz2", true}};
  // payload\* stores the folder's contents without the payload folder itself, so ExpectPayloadAt
  // checks the destination directly.
  const Entries tree{Fixture(L"payload\\*")};
  const Entries one{Fixture(L"payload\\sub\\deeper\\deep.bin")};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    const std::wstring archive = OutputFolder() + L"\\type" + std::to_wstring(c.type) + L"." + c.extension;
    ASSERT_EQ(Create(archive, c.type, nullptr, c.oneFile ? &one : &tree, L""), QVX_ERROR_NONE);
    const std::wstring destination = scratch + L"\\" + c.extension;
    ASSERT_EQ(Extract(archive, destination), QVX_ERROR_NONE);
    if (c.oneFile) {
      // Stream formats keep no folder: the file comes back under its own
      // name (gzip stores it) or the archive's name without extension.
      const std::vector<std::wstring> tree = TreeOf(destination);
      ASSERT_EQ(tree.size(), 1u);
      EXPECT_EQ(ReadFileBytes(destination + L"\\" + tree[0]), ReadFileBytes(Fixture(L"payload\\sub\\deeper\\deep.bin")));
    } else {
      ExpectPayloadAt(destination);
    }
  }
  // A stream format takes exactly one file.
  EXPECT_EQ(Create(scratch + L"\\two.gz", QVX_TYPE_GZIP, nullptr, &tree, L""), QVX_ERROR_UPDATE);
  // 77 is not one of the QVX_TYPE values, so the call is refused with QVX_ERROR_ARGUMENT before
  // any file is made.
  EXPECT_EQ(Create(scratch + L"\\bad.x", 77, nullptr, &one, L""), QVX_ERROR_ARGUMENT);
}

TEST_F(RoundTrip, EntriesWithAndWithoutTheirFolder) {
  const std::wstring scratch = ScratchFolder();
  const std::wstring sub = Fixture(L"payload\\sub");
  struct Case {
    bool withFolder;
    std::wstring entry;
    std::vector<std::wstring> names;
  };
  // A folder given by name with withFolder keeps the "sub" prefix; as a plain entry its contents
  // are stored relative to it. A wildcard stores only the matches relative to their folder, even
  // with withFolder set.
  const Case cases[] = {
      {true, sub, {L"sub", L"sub\\deeper", L"sub\\deeper\\deep.bin", L"sub\\inner.txt"}},
      {false, sub, {L"deeper", L"deeper\\deep.bin", L"inner.txt"}},
      {true, sub + L"\\*", {L"deeper", L"deeper\\deep.bin", L"inner.txt"}},
      {false, sub + L"\\*.txt", {L"inner.txt"}},
      {true, sub + L"\\inner.txt", {L"inner.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "entry " << testing::PrintToString(c.entry) << " withFolder " << c.withFolder);
    const std::wstring archive = scratch + L"\\e.7z";
    const Entries entries{c.entry};
    // The same Entries goes into the with-folder slot or the plain slot, and the other slot gets
    // nullptr.
    ASSERT_EQ(Create(archive, QVX_TYPE_7Z, c.withFolder ? &entries : nullptr, c.withFolder ? nullptr : &entries, L""),
              QVX_ERROR_NONE);
    std::vector<std::wstring> names;
    for (const Listed& item : ListOf(archive)) names.push_back(item.path);
    EXPECT_EQ(Sorted(names), Sorted(c.names));
  }
  const Entries missing{Fixture(L"payload\\no such file")};
  // A missing file fails the whole call with QVX_ERROR_NO_SUCH_ITEM, and no archive is left
  // behind.
  EXPECT_EQ(Create(scratch + L"\\m.7z", QVX_TYPE_7Z, nullptr, &missing, L""), QVX_ERROR_NO_SUCH_ITEM);
  EXPECT_FALSE(FileExists(scratch + L"\\m.7z"));
}

TEST_F(RoundTrip, ListingReportsSizesTimesAttributesAndFolders) {
  const std::vector<Listed> list = ListOf(Fixture(L"7zz\\payload.7z"));
  const Listed* top = FindListed(list, L"top.txt");
  ASSERT_NE(top, nullptr);
  // 15 bytes is "top level file" (14 characters) plus its newline, the same text the stream-format
  // checks below expect.
  EXPECT_EQ(top->size, 15u);
  EXPECT_FALSE(top->isFolder);
  EXPECT_EQ(top->crc, 0xF7B9A2BBu) << std::hex << top->crc;
  // 2021-06-15 12:34:56 UTC, as FILETIME.
  SYSTEMTIME utc{2021, 6, 2, 15, 12, 34, 56, 0};
  FILETIME expected;
  SystemTimeToFileTime(&utc, &expected);
  EXPECT_EQ(top->modified.dwHighDateTime, expected.dwHighDateTime);
  EXPECT_EQ(top->modified.dwLowDateTime, expected.dwLowDateTime);
  const Listed* empty = FindListed(list, L"empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isFolder);
  EXPECT_TRUE(empty->attributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(top->attributes & FILE_ATTRIBUTE_DIRECTORY);
  // Solid 7z: the packed size sits on the first file of the block, the rest 0.
  uint64_t packed = 0;
  // The packed sizes of all items are summed, so it does not matter which item of the solid block
  // carries the size. The sum must stay below deep.bin's 76,800 raw bytes.
  for (const Listed& item : list) packed += item.packedSize;
  EXPECT_GT(packed, 0u);
  EXPECT_LT(packed, 256u * 300);
  // Zip keeps per-file packed sizes.
  const std::vector<Listed> zip = ListOf(Fixture(L"7zz\\payload.zip"));
  const Listed* zipDeep = FindListed(zip, L"sub\\deeper\\deep.bin");
  ASSERT_NE(zipDeep, nullptr);
  EXPECT_GT(zipDeep->packedSize, 0u);
  EXPECT_LT(zipDeep->packedSize, zipDeep->size);
}

TEST_F(RoundTrip, ArchivesMadeBy7zzExtract) {
  const std::wstring scratch = ScratchFolder();
  for (const wchar_t* name : {L"payload.7z", L"payload.zip", L"payload.tar", L"payload.wim"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    const std::wstring destination = scratch + L"\\" + name;
    ASSERT_EQ(Extract(Fixture(L"7zz\\") + name, destination), QVX_ERROR_NONE);
    ExpectPayloadAt(destination);
  }
  for (const wchar_t* name : {L"payload_he.7z", L"payload_enc.7z"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    const std::wstring destination = scratch + L"\\" + name;
    // Both encrypted fixtures were made with the same password, one with the names encrypted and
    // one without.
    ASSERT_EQ(Extract(Fixture(L"7zz\\") + name, destination, nullptr, true, L"Secret123"), QVX_ERROR_NONE);
    ExpectPayloadAt(destination);
  }
  for (const wchar_t* name : {L"top.txt.gz", L"top.txt.xz", L"top.txt.bz2"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    const std::wstring destination = scratch + L"\\s" + name;
    ASSERT_EQ(Extract(Fixture(L"7zz\\") + name, destination), QVX_ERROR_NONE);
    // A stream archive holds just top.txt. It comes back as top.txt in the destination folder for
    // each of the three formats.
    EXPECT_EQ(ReadFileBytes(destination + L"\\top.txt"), "top level file\n");
  }
}

// The buffer's size is not passed. The caller's buffer must therefore hold the ten wchar_t of
// "Secret123" and its terminator. Returning 1 hands the password over.
int32_t WINAPI GiveSecret(wchar_t* buffer) {
  wcscpy(buffer, L"Secret123");
  return 1;
}

TEST_F(RoundTrip, PasswordCallbackSuppliesThePassword) {
  const std::wstring destination = ScratchFolder() + L"\\out";
  // No password is given directly, so the callback alone must supply one for the encrypted names
  // and data.
  ASSERT_TRUE(ExtractArchive(Fixture(L"7zz\\payload_he.7z").c_str(), 1, destination.c_str(), nullptr, 1, nullptr,
                             &GiveSecret, nullptr, nullptr, nullptr))
      << GetLastArchiveError();
  ExpectPayloadAt(destination);
  const QvxListRecord* first = nullptr;
  int32_t count = 0;
  QvxListHandle list = OpenListArchive(Fixture(L"7zz\\payload_he.7z").c_str(), 0, &GiveSecret, nullptr, nullptr, 0,
                                       nullptr, &first, &count);
  ASSERT_NE(list, nullptr);
  // The fixture holds the payload's contents without a top folder, so the count is exactly the
  // eight tree entries.
  EXPECT_EQ(count, static_cast<int32_t>(kPayloadTree.size()));
  CloseListArchive(list);
}

TEST_F(RoundTrip, ExtractsASubsetFlatOrWithPaths) {
  const std::wstring scratch = ScratchFolder();
  const std::wstring archive = Fixture(L"7zz\\payload.7z");
  // Entries as the engine builds them: a leading backslash, "\\name" for bare names.
  const Entries subset{L"\\sub\\*", L"\\\\TOP.TXT"};
  ASSERT_EQ(Extract(archive, scratch + L"\\paths", &subset), QVX_ERROR_NONE);
  EXPECT_EQ(TreeOf(scratch + L"\\paths"),
            Sorted({L"sub\\", L"sub\\deeper\\", L"sub\\deeper\\deep.bin", L"sub\\inner.txt", L"top.txt"}));
  const Entries folder{L"sub"};
  // With paths off, the folder entry "sub" yields only its files, all placed directly in flat. No
  // folders are created there.
  ASSERT_EQ(Extract(archive, scratch + L"\\flat", &folder, false), QVX_ERROR_NONE);
  EXPECT_EQ(TreeOf(scratch + L"\\flat"), Sorted({L"deep.bin", L"inner.txt"}));
  const Entries wild{L"*.txt"};
  // The wildcard matches .txt files at any depth, which is how sub's inner.txt gets in.
  ASSERT_EQ(Extract(archive, scratch + L"\\wild", &wild, false), QVX_ERROR_NONE);
  EXPECT_EQ(TreeOf(scratch + L"\\wild"),
            Sorted({L"inner.txt", L"name with space.txt", L"top.txt", L"\u00FCn\u00EFc\u00F6d\u00E9.txt"}));
  const Entries none{L"sub\\nothing*"};
  // An entry that selects nothing fails with QVX_ERROR_NO_SUCH_ITEM before anything is written to
  // the destination.
  EXPECT_EQ(Extract(archive, scratch + L"\\none", &none), QVX_ERROR_NO_SUCH_ITEM);
  EXPECT_TRUE(TreeOf(scratch + L"\\none").empty());
}

int overwriteCalls = 0;
std::wstring overwriteExisting, overwriteItem;
uint64_t overwriteExistingSize = 0, overwriteItemSize = 0;
// Records what the library reports about the clash in globals and answers QVX_OVERWRITE_NO, so the
// file already there stays.
int32_t WINAPI KeepExisting(const wchar_t* existingPath, uint64_t existingSize, const FILETIME*, uint32_t,
                            const wchar_t* itemPath, uint64_t itemSize, const FILETIME*, uint32_t, int32_t, void*) {
  ++overwriteCalls;
  overwriteExisting = existingPath;
  overwriteItem = itemPath;
  overwriteExistingSize = existingSize;
  overwriteItemSize = itemSize;
  return QVX_OVERWRITE_NO;
}
int32_t WINAPI ReplaceExisting(const wchar_t*, uint64_t, const FILETIME*, uint32_t, const wchar_t*, uint64_t,
                               const FILETIME*, uint32_t, int32_t, void*) {
  return QVX_OVERWRITE_YES;
}

TEST_F(RoundTrip, OverwriteFollowsTheCallbackAndReplacesByDefault) {
  const std::wstring destination = ScratchFolder() + L"\\out";
  const std::wstring archive = Fixture(L"7zz\\payload.7z");
  const Entries top{L"top.txt"};
  CreateDirectoryW(destination.c_str(), nullptr);
  const std::wstring target = destination + L"\\top.txt";

  WriteFileBytes(target, "old");
  overwriteCalls = 0;
  ASSERT_EQ(Extract(archive, destination, &top, true, nullptr, &KeepExisting), QVX_ERROR_NONE);
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_EQ(overwriteCalls, 1);
  EXPECT_EQ(overwriteExisting, target);
  EXPECT_EQ(overwriteItem, L"top.txt");
  // "old" is 3 bytes and the archived top.txt is 15, so the callback is shown to receive the
  // existing file's size and the item's size separately.
  EXPECT_EQ(overwriteExistingSize, 3u);
  EXPECT_EQ(overwriteItemSize, 15u);

  ASSERT_EQ(Extract(archive, destination, &top, true, nullptr, &ReplaceExisting), QVX_ERROR_NONE);
  EXPECT_EQ(ReadFileBytes(target), "top level file\n");

  WriteFileBytes(target, "old");
  // The read-only attribute must not stop the default replacement, and no temporary file may be
  // left beside the target.
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_EQ(Extract(archive, destination, &top), QVX_ERROR_NONE);  // no callback: replace
  EXPECT_EQ(ReadFileBytes(target), "top level file\n");
  // Nothing but the file itself: no temporary names left behind.
  EXPECT_EQ(TreeOf(destination), std::vector<std::wstring>{L"top.txt"});
}

// Flat extraction of two files of the same name: the second finds the file
// the first one wrote, and the overwrite callback decides as for any file.
TEST_F(RoundTrip, SameNameInFlatExtractionMeetsTheFirstFile) {
  const std::wstring scratch = ScratchFolder();
  for (const wchar_t* folder : {L"\\src", L"\\src\\a", L"\\src\\b"})
    CreateDirectoryW((scratch + folder).c_str(), nullptr);
  WriteFileBytes(scratch + L"\\src\\a\\same.txt", "from a");
  WriteFileBytes(scratch + L"\\src\\b\\same.txt", "from b");
  const std::wstring archive = scratch + L"\\same.7z";
  const Entries tree{scratch + L"\\src\\*"};
  ASSERT_EQ(Create(archive, QVX_TYPE_7Z, nullptr, &tree), QVX_ERROR_NONE);
  const std::vector<Listed> list = ListOf(archive);
  ASSERT_NE(FindListed(list, L"a\\same.txt"), nullptr);
  // Items are extracted in archive order.
  const bool aFirst = FindListed(list, L"a\\same.txt") < FindListed(list, L"b\\same.txt");
  const std::string first = aFirst ? "from a" : "from b";
  const std::string second = first == "from a" ? "from b" : "from a";

  overwriteCalls = 0;
  ASSERT_EQ(Extract(archive, scratch + L"\\keep", nullptr, false, nullptr, &KeepExisting), QVX_ERROR_NONE);
  // Only the second file finds a file already in place, so exactly one callback is made. Keeping
  // the existing file leaves the first file's text.
  EXPECT_EQ(overwriteCalls, 1);
  EXPECT_EQ(ReadFileBytes(scratch + L"\\keep\\same.txt"), first);
  ASSERT_EQ(Extract(archive, scratch + L"\\replace", nullptr, false), QVX_ERROR_NONE);
  // Without a callback the second file replaces the first, so it supplies the final content.
  EXPECT_EQ(ReadFileBytes(scratch + L"\\replace\\same.txt"), second);
  EXPECT_EQ(TreeOf(scratch + L"\\replace"), std::vector<std::wstring>{L"same.txt"});
}

TEST_F(RoundTrip, ExtractedFilesKeepTimeAndAttributes) {
  const std::wstring scratch = ScratchFolder();
  const std::wstring source = scratch + L"\\src";
  CreateDirectoryW(source.c_str(), nullptr);
  // 2019-03-04 05:06:07 UTC. The 1 is the day of week, which the conversion ignores.
  SYSTEMTIME utc{2019, 3, 1, 4, 5, 6, 7, 0};
  FILETIME when;
  SystemTimeToFileTime(&utc, &when);
  for (const wchar_t* name : {L"\\marked.txt", L"\\plain.txt"}) {
    WriteFileBytes(source + name, "data");
    HANDLE file = CreateFileW((source + name).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Only the last-write time is set. That is the one checked after extraction.
    SetFileTime(file, nullptr, nullptr, &when);
    CloseHandle(file);
  }
  SetFileAttributesW((source + L"\\marked.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  const std::wstring archive = scratch + L"\\marked.7z";
  const Entries files{source + L"\\*"};
  ASSERT_EQ(Create(archive, QVX_TYPE_7Z, nullptr, &files), QVX_ERROR_NONE);

  const std::wstring destination = scratch + L"\\out";
  const DWORD marks = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
  // The second time the read-only file is in the way and is replaced.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(Extract(archive, destination), QVX_ERROR_NONE);
    EXPECT_EQ(TreeOf(destination), Sorted({L"marked.txt", L"plain.txt"}));
    for (const wchar_t* name : {L"\\marked.txt", L"\\plain.txt"}) {
      WIN32_FILE_ATTRIBUTE_DATA data{};
      ASSERT_TRUE(GetFileAttributesExW((destination + name).c_str(), GetFileExInfoStandard, &data));
      EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, when.dwLowDateTime);
      EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, when.dwHighDateTime);
      // The names start with a backslash, so name[1] tells marked.txt from plain.txt.
      EXPECT_EQ(data.dwFileAttributes & marks, name[1] == L'm' ? marks : 0u);
    }
  }
  // Both read-only copies are made normal again before the scratch folder is cleared.
  SetFileAttributesW((destination + L"\\marked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesW((source + L"\\marked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(RoundTrip, UpdateModesAddFreshenAndCreate) {
  const std::wstring scratch = ScratchFolder();
  const std::wstring a = scratch + L"\\a.txt", b = scratch + L"\\b.txt", archive = scratch + L"\\u.7z";
  WriteFileBytes(a, "first a");
  const Entries justA{a};
  ASSERT_EQ(Create(archive, QVX_TYPE_7Z, nullptr, &justA, L"", nullptr, QVX_UPDATE_CREATE), QVX_ERROR_NONE);

  // Add: a new item, and a changed file replaces its item.
  WriteFileBytes(a, "second a");
  WriteFileBytes(b, "b");
  const Entries both{a, b};
  // Add mode keeps items not named in the entries and replaces those that are. That gives two
  // items, with a's new text.
  ASSERT_EQ(Create(archive, QVX_TYPE_7Z, nullptr, &both, L"", nullptr, QVX_UPDATE_ADD), QVX_ERROR_NONE);
  EXPECT_EQ(ListOf(archive).size(), 2u);
  ASSERT_EQ(Extract(archive, scratch + L"\\x1"), QVX_ERROR_NONE);
  EXPECT_EQ(ReadFileBytes(scratch + L"\\x1\\a.txt"), "second a");

  // Freshen: an older file does not replace the item; a newer one does.
  WriteFileBytes(a, "stale a");
  FILETIME old{};
  SYSTEMTIME y2000{2000, 1, 6, 1, 0, 0, 0, 0};
  // 2000-01-01 lies before the time stored for "second a", so freshen must keep that item.
  SystemTimeToFileTime(&y2000, &old);
  HANDLE h = CreateFileW(a.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  SetFileTime(h, nullptr, nullptr, &old);
  CloseHandle(h);
  ASSERT_EQ(Create(archive, QVX_TYPE_7Z, nullptr, &justA, L"", nullptr, QVX_UPDATE_FRESHEN), QVX_ERROR_NONE);
  ASSERT_EQ(Extract(archive, scratch + L"\\x2"), QVX_ERROR_NONE);
  EXPECT_EQ(ReadFileBytes(scratch + L"\\x2\\a.txt"), "second a");
  Sleep(20);
  WriteFileBytes(a, "fresh a");
  ASSERT_EQ(Create(archive, QVX_TYPE_7Z, nullptr, &justA, L"", nullptr, QVX_UPDATE_FRESHEN), QVX_ERROR_NONE);
  ASSERT_EQ(Extract(archive, scratch + L"\\x3"), QVX_ERROR_NONE);
  EXPECT_EQ(ReadFileBytes(scratch + L"\\x3\\a.txt"), "fresh a");
  // b.txt was not among the entries, so freshen leaves its item as it was.
  EXPECT_EQ(ReadFileBytes(scratch + L"\\x3\\b.txt"), "b");

  // Create: the old items go.
  ASSERT_EQ(Create(archive, QVX_TYPE_7Z, nullptr, &justA, L"", nullptr, QVX_UPDATE_CREATE), QVX_ERROR_NONE);
  const std::vector<Listed> list = ListOf(archive);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].path, L"a.txt");
  // Updating an archive of another type is refused, the archive kept.
  EXPECT_EQ(Create(archive, QVX_TYPE_ZIP, nullptr, &justA, L"", nullptr, QVX_UPDATE_ADD), QVX_ERROR_UPDATE);
  EXPECT_EQ(ListOf(archive).size(), 1u);
}

TEST_F(RoundTrip, DeleteRemovesMatchingItemsAndKeepsTheRest) {
  const std::wstring scratch = ScratchFolder();
  const Entries tree{Fixture(L"payload\\*")};
  for (const wchar_t* switches : {L"", L"-mhe=on"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(switches)));
    const std::wstring archive = scratch + L"\\d.7z";
    // A password is used only in the -mhe=on pass, where the names themselves are encrypted.
    const wchar_t* password = *switches ? L"pw" : nullptr;
    ASSERT_EQ(Create(archive, QVX_TYPE_7Z, nullptr, &tree, switches, password), QVX_ERROR_NONE);
    // Entries in the engine's form: "\sub" selects the folder with all of its contents, and the
    // doubled backslash marks the bare name top.txt.
    const Entries victims{L"\\sub", L"\\\\top.txt"};
    namesTold.clear();
    ASSERT_TRUE(DeleteFromArchive(archive.c_str(), 1, victims.get(), nullptr, nullptr, 0, password, nullptr, nullptr,
                                  &RecordingName))
        << GetLastArchiveError();
    // Each deleted item is reported by name: the folder, everything inside it and top.txt, five
    // names in all.
    EXPECT_EQ(namesTold, (std::set<std::wstring>{L"sub", L"sub\\deeper", L"sub\\deeper\\deep.bin",
                                                  L"sub\\inner.txt", L"top.txt"}));
    std::vector<std::wstring> names;
    for (const Listed& item : ListOf(archive, password)) names.push_back(item.path);
    EXPECT_EQ(Sorted(names), Sorted({L"empty", L"name with space.txt", L"\u00FCn\u00EFc\u00F6d\u00E9.txt"}));
    if (password) {
      // The names stay encrypted after the rewrite.
      const QvxListRecord* first = nullptr;
      int32_t count = 0;
      EXPECT_EQ(OpenListArchive(archive.c_str(), 0, nullptr, nullptr, nullptr, 0, nullptr, &first, &count), nullptr);
      EXPECT_EQ(GetLastArchiveError(), QVX_ERROR_PASSWORD_REQUIRED);
    }
    // An entry that matches nothing fails and leaves the archive alone.
    const std::string before = ReadFileBytes(archive);
    const Entries nothing{L"no such item"};
    EXPECT_FALSE(DeleteFromArchive(archive.c_str(), 1, nothing.get(), nullptr, nullptr, 0, password, nullptr, nullptr,
                                   nullptr));
    EXPECT_EQ(GetLastArchiveError(), QVX_ERROR_NO_SUCH_ITEM);
    EXPECT_EQ(ReadFileBytes(archive), before);
    // The failed deletion must leave no temporary file in scratch next to the archive.
    EXPECT_EQ(TreeOf(scratch), std::vector<std::wstring>{L"d.7z"});  // no temporary file left
    DeleteFileW(archive.c_str());
  }
}

TEST_F(RoundTrip, CallbacksSeeProgressAndNames) {
  const std::wstring scratch = ScratchFolder();
  const std::wstring archive = scratch + L"\\c.7z";
  const Entries tree{Fixture(L"payload\\sub")};
  progressCalls = 0;
  namesTold.clear();
  ASSERT_TRUE(CreateArchive(archive.c_str(), QVX_TYPE_7Z, tree.get(), nullptr, QVX_UPDATE_CREATE, L"", nullptr,
                            &CountingProgress, &RecordingName, nullptr));
  EXPECT_GT(progressCalls, 0);
  // The last progress report must show the work complete, with done equal to total.
  EXPECT_EQ(lastDone, lastTotal);
  // The tree was given with its folder, so the reported names carry the "sub" prefix.
  EXPECT_TRUE(namesTold.count(L"sub\\deeper\\deep.bin"));
  progressCalls = 0;
  namesTold.clear();
  ASSERT_TRUE(ExtractArchive(archive.c_str(), 1, (scratch + L"\\x").c_str(), nullptr, 1, nullptr, nullptr,
                             &CountingProgress, &RecordingName, nullptr));
  EXPECT_GT(progressCalls, 0);
  EXPECT_TRUE(namesTold.count(L"sub\\inner.txt"));
}

TEST_F(RoundTrip, SwitchesReachTheHandler) {
  // Each switch of the presets individually, and a few others; check_outputs.sh
  // reads the results with 7zz.
  const Entries tree{Fixture(L"payload\\*")};
  struct Case {
    const wchar_t* name;
    const wchar_t* switches;
  };
  const Case cases[] = {
      {L"store", L"-mx=0"},
      {L"ppmd", L"-m0=PPMd -m0o=8 -mmt=off"},
      {L"nonsolid", L"-ms=off -m0=LZMA -m0d=16"},
      {L"bcj2", L"-m0=BCJ2 -m1=LZMA2 -m1d=20 -m2=LZMA -m2d=16 -m3=LZMA -m3d=16 -mb0:1 -mb0s1:2 -mb0s2:3"},
      {L"plainheaders", L"-mhc=off -mtm-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    // The archives are kept in OutputFolder() under switch_<name>.7z, so check_outputs.sh can read
    // them after the run.
    const std::wstring archive = OutputFolder() + L"\\switch_" + c.name + L".7z";
    ASSERT_EQ(Create(archive, QVX_TYPE_7Z, nullptr, &tree, c.switches), QVX_ERROR_NONE);
    EXPECT_TRUE(TestArchive(archive.c_str(), 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr));
  }
}

}  // namespace
}  // namespace archive_test

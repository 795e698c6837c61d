// Extraction never writes outside its destination: hostile item names are
// refused before anything is written, and link items are never followed.
#include "archive/item_names.h"
#include "archive_test_support.h"

namespace archive_test {
namespace {

using quorvex::archive::EntryMatches;
using quorvex::archive::SafeRelativePath;

// Each case pairs an item name with the relative path it must become, or null when it must be
// refused. The accepted rows show the rewriting: forward slashes and doubled separators become
// single backslashes and a leading "./" is dropped, while dots inside a name are kept. Device
// names are refused only as a whole base name, so "con.txt" and "COM1" fail but "console.txt" and
// "COM10" pass.
TEST(ItemNames, SafeRelativePathRule) {
  struct Case {
    const wchar_t* item;
    const wchar_t* relative;  // null: refused
  };
  // Refused rows cover parent steps anywhere, rooted, server, long-prefix, drive-absolute and
  // drive-relative names, a colon, device names with an extension or a trailing space, names of
  // dots alone or dots and a space, control characters, wildcards, the empty name and a lone dot.
  const Case cases[] = {
      {L"a.txt", L"a.txt"},
      {L"dir/sub\\file", L"dir\\sub\\file"},
      {L"./dir//file", L"dir\\file"},
      {L"..a\\b..\\c.d", L"..a\\b..\\c.d"},
      {L"console.txt", L"console.txt"},
      {L"COM10", L"COM10"},
      {L"../x", nullptr},
      {L"a\\..\\..\\x", nullptr},
      {L"a/..", nullptr},
      {L"\\x", nullptr},
      {L"/x", nullptr},
      {L"\\\\server\\share\\x", nullptr},
      {L"\\\\?\\C:\\x", nullptr},
      {L"C:\\x", nullptr},
      {L"C:x", nullptr},
      {L"file:stream", nullptr},
      {L"CON", nullptr},
      {L"con.txt", nullptr},
      {L"dir\\Nul", nullptr},
      {L"aux .log", nullptr},
      {L"COM1", nullptr},
      {L"lpt9.x", nullptr},
      {L"CONIN$", nullptr},
      {L"...", nullptr},
      {L".. \\x", nullptr},
      {L"a\x01" L"b", nullptr},
      {L"what?", nullptr},
      {L"", nullptr},
      {L".", nullptr},
  };
  for (const Case& c : cases) {
    // The trace prints the item, so a failing row names itself.
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.item)));
    std::wstring relative;
    const bool safe = SafeRelativePath(c.item, relative);
    EXPECT_EQ(safe, c.relative != nullptr);
    // The output is compared only when the name was accepted as expected, since a refused name has
    // no expected path.
    if (c.relative && safe) {
      EXPECT_EQ(relative, c.relative);
    }
  }
}

// Matching ignores case, also beyond ASCII. A plain name selects that item and everything below it
// but not a sibling that merely shares the prefix ("dir2"), while "dir\\*" needs something below
// "dir". "*.txt" matches a name at any depth, and "?" stands for exactly one character.
TEST(ItemNames, EntryMatching) {
  EXPECT_TRUE(EntryMatches(L"dir", L"dir"));
  EXPECT_TRUE(EntryMatches(L"dir", L"DIR\\a\\b.txt"));  // below a matched folder
  EXPECT_TRUE(EntryMatches(L"dir\\*", L"dir\\a\\b.txt"));
  EXPECT_FALSE(EntryMatches(L"dir\\*", L"dir"));
  EXPECT_FALSE(EntryMatches(L"dir", L"dir2\\a"));
  EXPECT_TRUE(EntryMatches(L"*.txt", L"a\\b.txt"));
  EXPECT_TRUE(EntryMatches(L"?.t?t", L"b.txt"));
  EXPECT_FALSE(EntryMatches(L"?.txt", L"ab.txt"));
  EXPECT_TRUE(EntryMatches(L"\u00DCN*", L"\u00FCnicode"));
}

class Hostile : public ArchiveTest,
                public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(Hostile, IsRefusedAndNothingIsWritten) {
  // The destination is nested two levels down with a sentinel folder beside it, so a write
  // escaping by one or more parent steps lands in a folder the test inspects.
  const std::wstring scratch = ScratchFolder();
  const std::wstring destination = scratch + L"\\dest\\inner";
  const std::wstring sentinel = scratch + L"\\sentinel";
  CreateDirectoryW(sentinel.c_str(), nullptr);
  const std::wstring archive = Fixture(L"hostile\\") + GetParam();
  // Both path modes must refuse the archive with QVX_ERROR_UNSAFE_PATH and leave the destination
  // empty.
  for (bool withPaths : {true, false}) {
    EXPECT_EQ(Extract(archive, destination, nullptr, withPaths), QVX_ERROR_UNSAFE_PATH);
    EXPECT_TRUE(TreeOf(destination).empty());
    // The parent may hold the empty "inner" folder, whether or not extraction created it, but
    // nothing else.
    EXPECT_TRUE(TreeOf(scratch + L"\\dest").empty() ||
                TreeOf(scratch + L"\\dest") == std::vector<std::wstring>{L"inner\\"});
    EXPECT_TRUE(TreeOf(sentinel).empty());
  }
  // Fixed paths outside the scratch folder must not exist after either run.
  for (const wchar_t* outside : {L"C:\\evil_drive.txt", L"C:\\evil_long.txt", L"C:\\evil_absolute.txt",
                                 L"C:\\evil_drive_relative.txt", L"Z:\\tmp\\evil_tar_absolute.txt",
                                 L"Z:\\tmp\\evil_rooted.txt"})
    EXPECT_FALSE(FileExists(outside)) << testing::PrintToString(std::wstring(outside));
  EXPECT_FALSE(FileExists(scratch + L"\\dest\\evil.txt"));
  EXPECT_FALSE(FileExists(scratch + L"\\dest\\evil_tar.txt"));
}

INSTANTIATE_TEST_SUITE_P(Archives, Hostile,
                         ::testing::Values(L"dotdot.zip", L"dotdot_deep.zip", L"absolute.zip",
                                           L"drive.zip", L"drive_relative.zip",
                                           L"long_prefix.zip", L"stream.zip", L"device_con.zip",
                                           L"device_nul_ext.zip", L"device_com1.zip", L"device_lpt.zip",
                                           L"device_aux.zip", L"dots.zip", L"dot_space.zip", L"absolute.tar",
                                           L"dotdot.tar", L"symlink_escape.tar", L"symlink_absolute.tar",
                                           L"spf_dotdot.7z"));

class Neutralised : public ArchiveTest, public ::testing::WithParamInterface<const wchar_t*> {};

// Zip archives made on Unix may hold backslashes as plain characters of a
// name; 7-Zip turns them into a look-alike character, so "..\\evil.txt"
// or "\\\\server\\share\\x" is one harmless name inside the destination.
TEST_P(Neutralised, LandsAsOneNameInsideTheDestination) {
  const std::wstring scratch = ScratchFolder();
  const std::wstring destination = scratch + L"\\dest";
  CreateDirectoryW((scratch + L"\\sentinel").c_str(), nullptr);
  ASSERT_EQ(Extract(Fixture(L"hostile\\") + GetParam(), destination), QVX_ERROR_NONE);
  const std::vector<std::wstring> tree = TreeOf(destination);
  // Exactly two entries, and since folders are listed with a trailing backslash, none containing
  // one means every item landed directly in the destination as a file.
  EXPECT_EQ(tree.size(), 2u);
  for (const std::wstring& name : tree) EXPECT_EQ(name.find(L'\\'), std::wstring::npos);
  EXPECT_TRUE(TreeOf(scratch + L"\\sentinel").empty());
}

INSTANTIATE_TEST_SUITE_P(Archives, Neutralised, ::testing::Values(L"dotdot_backslash.zip", L"unc.zip"));

class Links : public ArchiveTest {};

TEST_F(Links, LinkItemsBecomePlainFilesAndAreNeverFollowed) {
  const std::wstring scratch = ScratchFolder();
  const std::wstring destination = scratch + L"\\dest";
  CreateDirectoryW((scratch + L"\\sentinel").c_str(), nullptr);
  // A link item is extracted as a plain file, so nothing can pass through
  // it; an item below a link item is refused (symlink_escape.tar above).
  ASSERT_EQ(Extract(Fixture(L"hostile\\symlink_only.tar"), destination), QVX_ERROR_NONE);
  EXPECT_TRUE(FileExists(destination + L"\\escape"));
  // The link item must be an ordinary file, not a reparse point that later writes could pass
  // through.
  EXPECT_FALSE(GetFileAttributesW((destination + L"\\escape").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
  // The ordinary item beside the link still extracts with its content.
  EXPECT_EQ(ReadFileBytes(destination + L"\\good.txt"), "harmless\n");
  EXPECT_TRUE(TreeOf(scratch + L"\\sentinel").empty());
}

// linked\dest holds "escape" and "inner\escape", folder links to
// linked\outside (see make_fixtures.sh).
TEST_F(Links, ExistingFolderLinksInTheDestinationAreNotWrittenThrough) {
  const std::wstring destination = Fixture(L"linked\\dest");
  for (const wchar_t* link : {L"\\escape", L"\\inner\\escape"}) {
    // Checked first so the test cannot pass just because the fixture's links were lost or turned
    // into plain folders.
    const DWORD attributes = GetFileAttributesW((destination + link).c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT) << "the fixture's link is not seen as a reparse point";
  }
  for (const wchar_t* name : {L"through_link.zip", L"through_link_deep.zip"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    // Each archive is refused as a whole, before good.txt is written.
    EXPECT_EQ(Extract(Fixture(L"hostile\\") + name, destination), QVX_ERROR_UNSAFE_PATH);
    EXPECT_FALSE(FileExists(destination + L"\\good.txt"));  // nothing at all is written
  }
  EXPECT_TRUE(TreeOf(Fixture(L"linked\\outside")).empty());
  // The harmless item alone is extracted.
  const Entries good{L"good.txt"};
  // With the selection limited to good.txt the same archive extracts, so the refusal above came
  // from the other items.
  ASSERT_EQ(Extract(Fixture(L"hostile\\through_link.zip"), destination, &good), QVX_ERROR_NONE);
  EXPECT_EQ(ReadFileBytes(destination + L"\\good.txt"), "harmless\n");
  // The destination sits inside the fixture tree, so the file must be removed or the next run's
  // check that nothing is written would fail.
  DeleteFileW((destination + L"\\good.txt").c_str());
}

}  // namespace
}  // namespace archive_test

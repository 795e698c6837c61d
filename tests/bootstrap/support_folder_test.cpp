// The support folder on real files: its creation next to names already
// taken, and its removal with awkward contents (read-only, hidden and system
// attributes, paths beyond MAX_PATH, links that must not be followed).
#include "bootstrap/support_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/engine_error.h"
#include "platform/wide_text.h"
#include "tests/support/temporary_folder.h"

namespace quorvex {
namespace {

// Goes through LongPathForm so the paths deeper than MAX_PATH below can be checked; the call gives
// INVALID_FILE_ATTRIBUTES when nothing is there.
DWORD Attributes(const Text& path) { return GetFileAttributesW(Wide(LongPathForm(path))); }
bool Exists(const Text& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

// An ASSERT in a void helper ends only the helper, not the test, so the test goes on after a
// failure.
void MakeFolder(const Text& path) { ASSERT_TRUE(CreateDirectoryW(Wide(LongPathForm(path)), nullptr)) << TextToUtf8(path); }

// CREATE_NEW fails on an existing name, so each test file is new. The attributes are applied only
// after writing and closing.
void MakeFile(const Text& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  HANDLE file = CreateFileW(Wide(LongPathForm(path)), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << TextToUtf8(path);
  DWORD written = 0;
  WriteFile(file, "data", 4, &written, nullptr);
  CloseHandle(file);
  // Read-only, hidden and system files are made this way, so removal has to clear these attributes
  // itself.
  ASSERT_TRUE(SetFileAttributesW(Wide(LongPathForm(path)), attributes));
}

// A folder of the test's own (root_ ends with a backslash), removed after
// by the test support, not by the code under test.
class SupportFolderTest : public ::testing::Test {
 protected:
  const test_support::TemporaryFolder folder_{L"qvx_bootstrap"};
  // Initialised from folder_, which is declared first; folder_ is removed by the test support, not
  // by the code under test.
  const Text root_ = folder_.PathText();
};

TEST_F(SupportFolderTest, CreationSkipsNumbersTakenByFoldersAndFiles) {
  MakeFolder(root_ + u"qvx1");
  MakeFile(root_ + u"qvx2");
  // qvx1 is a folder and qvx2 a file; both block their number, so the new folder is qvx3.
  const Text folder = CreateSupportFolder(root_);
  EXPECT_EQ(folder, root_ + u"qvx3\\");
  EXPECT_TRUE(Attributes(folder) & FILE_ATTRIBUTE_DIRECTORY);
  // The next run takes the next number.
  EXPECT_EQ(CreateSupportFolder(root_), root_ + u"qvx4\\");
}

TEST_F(SupportFolderTest, CreationInAMissingFolderFailsWithAnError) {
  // A parent that does not exist is an error thrown by the call, not an empty name.
  EXPECT_THROW(CreateSupportFolder(root_ + u"missing\\deeper\\"), EEngineError);
}

TEST_F(SupportFolderTest, RemovalDeletesReadOnlyHiddenAndSystemEntries) {
  const Text support = CreateSupportFolder(root_);
  MakeFile(support + u"plain.txt");
  MakeFile(support + u"readonly.dfm", FILE_ATTRIBUTE_READONLY);
  MakeFile(support + u"hidden.dat", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
  MakeFolder(support + u"sub");
  MakeFolder(support + u"sub\\deeper");
  MakeFile(support + u"sub\\deeper\\x.bin", FILE_ATTRIBUTE_READONLY);
  // Short paths, so no long-path form is needed. The folder sub is made read-only and hidden on
  // top of its read-only contents.
  ASSERT_TRUE(SetFileAttributesW(Wide(support + u"sub"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  // Even the support folder itself is read-only before removal.
  ASSERT_TRUE(SetFileAttributesW(Wide(support), FILE_ATTRIBUTE_READONLY));

  EXPECT_TRUE(RemoveSupportFolder(support));
  EXPECT_FALSE(Exists(support));
  // Only the support folder went.
  EXPECT_TRUE(Exists(root_));
}

TEST_F(SupportFolderTest, RemovalReachesPathsLongerThanMaxPath) {
  const Text support = CreateSupportFolder(root_);
  Text folder = support;
  const Text segment(60, u'd');
  // Eight levels of a 61-character name plus a backslash add 496 characters, beyond two MAX_PATH
  // lengths once the root is added.
  for (int level = 0; level < 8; ++level) {
    folder += segment + IntToText(level) + u"\\";
    MakeFolder(folder);
  }
  ASSERT_GT(folder.size(), 2u * MAX_PATH);
  // A read-only file at the bottom, so removal must both reach the deep path and clear the
  // attribute.
  MakeFile(folder + u"deep.txt", FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(Exists(folder + u"deep.txt"));

  EXPECT_TRUE(RemoveSupportFolder(support));
  EXPECT_FALSE(Exists(support));
}

TEST_F(SupportFolderTest, OnePassLeavesTheFolderInPlaceAndEmpty) {
  const Text support = CreateSupportFolder(root_);
  MakeFile(support + u"a.txt", FILE_ATTRIBUTE_READONLY);
  MakeFolder(support + u"b");
  // Unlike RemoveSupportFolder, this keeps the folder and deletes only its contents.
  EmptySupportFolder(support);
  EXPECT_TRUE(Attributes(support) & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(Exists(support + u"a.txt"));
  EXPECT_FALSE(Exists(support + u"b"));
}

TEST_F(SupportFolderTest, RemovingAFolderThatIsGoneSucceeds) {
  // A folder that does not exist counts as removed, so removal can be repeated.
  EXPECT_TRUE(RemoveSupportFolder(root_ + u"qvx9\\"));
}

// The layout of a mount-point reparse buffer (a junction).
std::vector<BYTE> JunctionData(const Text& target) {
  const Text substitute = u"\\??\\" + target;
  const size_t substituteBytes = substitute.size() * sizeof(char16_t);
  const size_t printBytes = target.size() * sizeof(char16_t);
  // Each name is followed by one null character. For a 10-character target: 28 + 2 + 20 + 2 = 52
  // bytes.
  const size_t pathBytes = substituteBytes + sizeof(char16_t) + printBytes + sizeof(char16_t);
  // The first 8 bytes are the header (tag, data length, reserved) and the next 8 hold the four
  // name offsets and lengths. Zero-filling leaves the reserved field and both terminators at zero.
  std::vector<BYTE> data(8 + 8 + pathBytes, 0);
  auto put16 = [&](size_t at, size_t value) {
    data[at] = static_cast<BYTE>(value & 0xFF);
    data[at + 1] = static_cast<BYTE>(value >> 8);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(data.data(), &tag, 4);
  // This length counts everything after the first 8 bytes: the 8 bytes of offsets plus the path
  // buffer, 60 in the example above.
  put16(4, 8 + pathBytes);                          // ReparseDataLength
  put16(8, 0);                                      // SubstituteNameOffset
  put16(10, substituteBytes);                       // SubstituteNameLength
  // The print name starts after the substitute name and its terminator; offsets are relative to
  // the path buffer at byte 16.
  put16(12, substituteBytes + sizeof(char16_t));    // PrintNameOffset
  put16(14, printBytes);                            // PrintNameLength
  std::memcpy(data.data() + 16, substitute.data(), substituteBytes);
  std::memcpy(data.data() + 16 + substituteBytes + sizeof(char16_t), target.data(), printBytes);
  return data;
}

// A junction is an empty folder turned into a reparse point. Returns false when the system refuses
// one, and the test then skips it.
bool MakeJunction(const Text& link, const Text& target) {
  if (!CreateDirectoryW(Wide(link), nullptr)) return false;
  // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder handle. FILE_FLAG_OPEN_REPARSE_POINT
  // opens the folder itself and does not follow a link.
  HANDLE handle = CreateFileW(Wide(link), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  std::vector<BYTE> data = JunctionData(target);
  DWORD returned = 0;
  const bool made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, data.data(), static_cast<DWORD>(data.size()),
                                    nullptr, 0, &returned, nullptr);
  CloseHandle(handle);
  // The empty folder is removed again when the reparse data is refused, so no plain folder stands
  // where the test expects a junction.
  if (!made) RemoveDirectoryW(Wide(link));
  return made && (GetFileAttributesW(Wide(link)) & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Some systems report success without making the link: only a reparse
// point that is really there counts.
bool MakeSymbolicLink(const Text& link, const Text& target, DWORD flags) {
  if (!CreateSymbolicLinkW(Wide(link), Wide(target), flags)) return false;
  const DWORD attributes = GetFileAttributesW(Wide(link));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// What a link points at lives outside the support folder and is not ours.
TEST_F(SupportFolderTest, LinksAreRemovedWithoutTouchingTheirTargets) {
  const Text outside = root_ + u"precious\\";
  MakeFolder(outside);
  MakeFile(outside + u"keep.txt", FILE_ATTRIBUTE_READONLY);
  const Text support = CreateSupportFolder(root_);

  // Each link kind is tried on its own; those the system refuses are left out of the checks below.
  const bool junction = MakeJunction(support + u"junction", root_ + u"precious");
  const bool folderLink = MakeSymbolicLink(support + u"folder-link", root_ + u"precious", SYMBOLIC_LINK_FLAG_DIRECTORY);
  const bool fileLink = MakeSymbolicLink(support + u"file-link", outside + u"keep.txt", 0);
  // The test skips only when none of the three kinds of link could be made.
  if (!junction && !folderLink && !fileLink) {
    GTEST_SKIP() << "this system creates neither junctions nor symbolic links";
  }
  if (junction) {
    // Shows the junction really leads into precious, so the check that keep.txt survives has
    // meaning.
    EXPECT_TRUE(Exists(support + u"junction\\keep.txt")) << "the junction does not lead to its target";
  }

  EXPECT_TRUE(RemoveSupportFolder(support));
  EXPECT_FALSE(Exists(support));
  EXPECT_TRUE(Exists(outside + u"keep.txt"));
  // Removal must not clear the read-only attribute of a file reached through a link.
  EXPECT_EQ(Attributes(outside + u"keep.txt") & FILE_ATTRIBUTE_READONLY, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  // Prints which kinds of link this run actually covered.
  std::printf("links removed: junction %s, folder symbolic link %s, file symbolic link %s\n",
              junction ? "made" : "not supported", folderLink ? "made" : "not supported",
              fileLink ? "made" : "not supported");
}

}  // namespace
}  // namespace quorvex

// Failures report the right code and leave nothing half-written: missing
// and foreign files, passwords, bad switches, cancellation, damaged data and
// the memory limit.
#include "archive_test_support.h"
#include "tests/support/archive_memory_limit.h"

namespace archive_test {
namespace {

using quorvex::test_support::ScopedArchiveMemoryLimit;

// Each test here starts from ArchiveTest's SetUp, so the library points at EngineFolder() and no
// memory limit applies until a test sets one.
class Errors : public ArchiveTest {};

// Opens a listing and closes it straight away, so only the opening result counts. A handle means
// QVX_ERROR_NONE; a null handle returns the thread's last error. The records themselves are never
// read.
int32_t ListError(const std::wstring& archive, const wchar_t* password) {
  const QvxListRecord* first = nullptr;
  int32_t count = 0;
  QvxListHandle list = OpenListArchive(archive.c_str(), 0, nullptr, nullptr, nullptr, 0, password, &first, &count);
  if (list) {
    CloseListArchive(list);
    return QVX_ERROR_NONE;
  }
  return GetLastArchiveError();
}

// Turns TestArchive's true or false into one error code. GetLastArchiveError is read only when the
// call failed, so callers can compare any result with a single EXPECT_EQ.
int32_t TestError(const std::wstring& archive, const wchar_t* password) {
  return TestArchive(archive.c_str(), 0, nullptr, nullptr, 0, password, nullptr, nullptr) ? QVX_ERROR_NONE
                                                                                          : GetLastArchiveError();
}

// One line of base64 text: 7-Zip's Base64 handler recognises it, but it is
// opened only when the file's extension asks for that format.
constexpr char kBase64Line[] = "aGVsbG8gd28=\r\n";

// Every case goes through listing, testing and extraction, and all three must report the same
// code. Both note files hold the same base64 line as the B64 test below, but neither extension
// names that format, so neither opens as an archive.
TEST_F(Errors, OpeningFailures) {
  const std::wstring scratch = ScratchFolder();
  WriteFileBytes(scratch + L"\\note.txt", kBase64Line);
  WriteFileBytes(scratch + L"\\note", kBase64Line);
  struct Case {
    std::wstring archive;
    const wchar_t* password;
    int32_t expected;
  };
  const Case cases[] = {
      {scratch + L"\\missing.7z", nullptr, QVX_ERROR_OPEN},
      {Fixture(L"plain.txt"), nullptr, QVX_ERROR_NOT_ARCHIVE},
      {scratch + L"\\note.txt", nullptr, QVX_ERROR_NOT_ARCHIVE},
      {scratch + L"\\note", nullptr, QVX_ERROR_NOT_ARCHIVE},
      {Fixture(L"7zz\\payload_he.7z"), nullptr, QVX_ERROR_PASSWORD_REQUIRED},
      {Fixture(L"7zz\\payload_he.7z"), L"wrong", QVX_ERROR_WRONG_PASSWORD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.archive));
    EXPECT_EQ(ListError(c.archive, c.password), c.expected);
    EXPECT_EQ(TestError(c.archive, c.password), c.expected);
    // Extraction uses one out folder for all cases. The next check only holds if no failing case
    // ever created a file or folder under it.
    EXPECT_EQ(Extract(c.archive, scratch + L"\\out", nullptr, true, c.password), c.expected);
    EXPECT_TRUE(TreeOf(scratch + L"\\out").empty());
  }
  // A successful call clears the thread's error.
  EXPECT_EQ(ListError(Fixture(L"7zz\\payload.7z"), nullptr), QVX_ERROR_NONE);
  // The last case above ends with QVX_ERROR_WRONG_PASSWORD, so reading NONE here shows that the
  // successful listing reset the thread's error.
  EXPECT_EQ(GetLastArchiveError(), QVX_ERROR_NONE);
}

// The extension is written in upper case, so the format is chosen by extension without regard to
// case. The single item takes the archive's name without its extension, "note".
TEST_F(Errors, Base64IsReadOnlyWhenTheExtensionNamesIt) {
  const std::wstring scratch = ScratchFolder();
  const std::wstring archive = scratch + L"\\note.B64";
  WriteFileBytes(archive, kBase64Line);
  const std::vector<Listed> list = ListOf(archive);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].path, L"note");
  ASSERT_EQ(Extract(archive, scratch + L"\\out"), QVX_ERROR_NONE);
  EXPECT_EQ(ReadFileBytes(scratch + L"\\out\\note"), "hello wo");
}

TEST_F(Errors, EncryptedDataNeedsTheRightPassword) {
  const std::wstring scratch = ScratchFolder();
  const std::wstring archive = Fixture(L"7zz\\payload_enc.7z");
  EXPECT_EQ(ListError(archive, nullptr), QVX_ERROR_NONE);  // names are readable
  // Listing the same archive without a password succeeded, so only the file data is encrypted. The
  // password is first needed when data is decoded.
  EXPECT_EQ(TestError(archive, nullptr), QVX_ERROR_PASSWORD_REQUIRED);
  EXPECT_EQ(TestError(archive, L"wrong"), QVX_ERROR_WRONG_PASSWORD);
  EXPECT_EQ(Extract(archive, scratch + L"\\none", nullptr, true, nullptr), QVX_ERROR_PASSWORD_REQUIRED);
  // The wrong password may leave folders behind. The loop below accepts only names ending in a
  // backslash, which TreeOf uses for folders.
  EXPECT_EQ(Extract(archive, scratch + L"\\wrong", nullptr, true, L"wrong"), QVX_ERROR_WRONG_PASSWORD);
  // No file holds wrongly decoded data.
  for (const std::wstring& name : TreeOf(scratch + L"\\wrong")) EXPECT_EQ(name.back(), L'\\') << "file " << testing::PrintToString(name);
}

TEST_F(Errors, DamagedDataIsReported) {
  const std::wstring scratch = ScratchFolder();
  const int32_t code = TestError(Fixture(L"7zz\\damaged.7z"), nullptr);
  // Damage may be detected either as bad data or as a checksum mismatch. The extraction on the
  // next line must then report the very same code that testing gave.
  EXPECT_TRUE(code == QVX_ERROR_DATA || code == QVX_ERROR_CRC) << code;
  EXPECT_EQ(Extract(Fixture(L"7zz\\damaged.7z"), scratch + L"\\out"), code);
  // A truncated archive.
  const std::string whole = ReadFileBytes(Fixture(L"7zz\\payload.tar"));
  // 1200 bytes is not a multiple of tar's 512-byte block, so the copy ends partway through a
  // block.
  WriteFileBytes(scratch + L"\\cut.tar", whole.substr(0, 1200));
  const int32_t cut = TestError(scratch + L"\\cut.tar", nullptr);
  EXPECT_TRUE(cut == QVX_ERROR_END_OF_ARCHIVE || cut == QVX_ERROR_DATA) << cut;
}

// Each switch text must be refused as a whole with QVX_ERROR_SWITCH before any archive file is
// written. This includes a text that lacks its leading dash and pairs in which one switch looks
// valid.
TEST_F(Errors, BadSwitchesAreRefusedNotIgnored) {
  const std::wstring scratch = ScratchFolder();
  const Entries tree{Fixture(L"payload\\sub")};
  for (const wchar_t* switches :
       {L"-foo", L"-ssw -sdel", L"-mqqq=1", L"-m0=NoSuchMethod", L"-mx=abc", L"-m1d=", L"mx=5", L"-mhe=maybe",
        L"-m0=LZMA -m0d=99"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(switches)));
    // Every switch text reuses one archive path. The FileExists check on it stays meaningful only
    // because no attempt leaves a file there.
    const std::wstring archive = scratch + L"\\s.7z";
    EXPECT_EQ(Create(archive, QVX_TYPE_7Z, &tree, nullptr, switches), QVX_ERROR_SWITCH);
    EXPECT_FALSE(FileExists(archive));
  }
  // 7z properties mean nothing to tar.
  EXPECT_EQ(Create(scratch + L"\\s.tar", QVX_TYPE_TAR, &tree, nullptr, L"-mhe=on"), QVX_ERROR_SWITCH);
  // Checking that the whole scratch folder is empty also covers temporary files, not just s.7z and
  // s.tar.
  EXPECT_TRUE(TreeOf(scratch).empty());
}

// Answers 1 (go on) while done is 0 and 0 (stop) from the first report with progress. For example,
// done=0 continues and done=4096 cancels, so each operation has started before it is stopped.
int32_t WINAPI StopAtOnce(const wchar_t*, uint64_t done, uint64_t) { return done > 0 ? 0 : 1; }

TEST_F(Errors, ProgressCallbackCancels) {
  const std::wstring scratch = ScratchFolder();
  const Entries tree{Fixture(L"payload\\*")};
  const std::wstring archive = scratch + L"\\c.7z";
  // Cancelled creation leaves no archive; cancelling an update keeps the old one.
  EXPECT_FALSE(CreateArchive(archive.c_str(), QVX_TYPE_7Z, nullptr, tree.get(), QVX_UPDATE_CREATE, L"-mx=0", nullptr,
                             &StopAtOnce, nullptr, nullptr));
  EXPECT_EQ(GetLastArchiveError(), QVX_ERROR_CANCELLED);
  EXPECT_TRUE(TreeOf(scratch).empty());
  // A stored (-mx=0) archive of the payload is built here. Its bytes serve as the reference that
  // each cancelled call below must leave untouched.
  ASSERT_EQ(Create(archive, QVX_TYPE_7Z, nullptr, &tree, L"-mx=0"), QVX_ERROR_NONE);
  const std::string before = ReadFileBytes(archive);
  // This cancel hits a rewrite of an existing archive in create mode. The old file must survive
  // byte for byte, so the new archive may replace it only once it is complete.
  EXPECT_FALSE(CreateArchive(archive.c_str(), QVX_TYPE_7Z, nullptr, tree.get(), QVX_UPDATE_CREATE, L"-mx=9", nullptr,
                             &StopAtOnce, nullptr, nullptr));
  EXPECT_EQ(GetLastArchiveError(), QVX_ERROR_CANCELLED);
  EXPECT_EQ(ReadFileBytes(archive), before);

  EXPECT_FALSE(ExtractArchive(archive.c_str(), 1, (scratch + L"\\x").c_str(), nullptr, 1, nullptr, nullptr,
                              &StopAtOnce, nullptr, nullptr));
  EXPECT_EQ(GetLastArchiveError(), QVX_ERROR_CANCELLED);
  EXPECT_FALSE(TestArchive(archive.c_str(), 0, nullptr, nullptr, 0, nullptr, nullptr, &StopAtOnce));
  EXPECT_EQ(GetLastArchiveError(), QVX_ERROR_CANCELLED);
  const Entries victim{L"top.txt"};
  // A cancelled deletion must also leave the archive as it was. The check after TestArchive
  // compares it with the bytes saved before.
  EXPECT_FALSE(DeleteFromArchive(archive.c_str(), 1, victim.get(), nullptr, nullptr, 0, nullptr, nullptr,
                                 &StopAtOnce, nullptr));
  EXPECT_EQ(GetLastArchiveError(), QVX_ERROR_CANCELLED);
  EXPECT_EQ(ReadFileBytes(archive), before);
  // Files finished before the stop are whole; nothing partial or temporary
  // is left.
  for (const std::wstring& name : TreeOf(scratch + L"\\x")) {
    if (name.back() == L'\\') continue;
    EXPECT_EQ(ReadFileBytes(scratch + L"\\x\\" + name), ReadFileBytes(Fixture(L"payload\\" + name)))
        << testing::PrintToString(name);
  }
}

TEST_F(Errors, FilesOpenForWritingNeedTheShareSwitch) {
  const std::wstring scratch = ScratchFolder();
  const std::wstring busy = scratch + L"\\busy.log";
  WriteFileBytes(busy, "being written");
  // The handle stays open for writing, sharing read and write, until after the -ssw attempt. Both
  // Create calls therefore meet the file while it is busy.
  HANDLE writer = CreateFileW(busy.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  const Entries entry{busy};
  // Without -ssw the busy file must fail the call with QVX_ERROR_READ, and no archive may be left.
  EXPECT_EQ(Create(scratch + L"\\no.7z", QVX_TYPE_7Z, nullptr, &entry, L""), QVX_ERROR_READ);
  EXPECT_FALSE(FileExists(scratch + L"\\no.7z"));
  EXPECT_EQ(Create(scratch + L"\\yes.7z", QVX_TYPE_7Z, nullptr, &entry, L"-ssw"), QVX_ERROR_NONE);
  // The writer is closed only after yes.7z is made, so the packed content is the text written
  // before the handle was opened.
  CloseHandle(writer);
  ASSERT_EQ(Extract(scratch + L"\\yes.7z", scratch + L"\\x"), QVX_ERROR_NONE);
  EXPECT_EQ(ReadFileBytes(scratch + L"\\x\\busy.log"), "being written");
}

// Writes 60,000,000 zero bytes. That is more than three quarters of 64 MiB (50,331,648), so the
// preset's large dictionary is not shrunk to fit the data.
std::wstring ZerosFile(const std::wstring& folder) {
  const std::wstring path = folder + L"\\zeros.bin";
  WriteFileBytes(path, std::string(60'000'000, '\0'));
  return path;
}

TEST_F(Errors, MemoryLimitMakesCompressionFail) {
  const std::wstring scratch = ScratchFolder();
  const Entries big{ZerosFile(scratch)};
  const std::wstring archive = scratch + L"\\m.7z";
  {
    // A 64 MiB dictionary needs single blocks far above 32 MiB.
    const ScopedArchiveMemoryLimit limit(32ull << 20);
    EXPECT_EQ(Create(archive, QVX_TYPE_7Z, nullptr, &big, PresetSwitches(4, false).c_str()), QVX_ERROR_OUT_OF_MEMORY);
    EXPECT_FALSE(FileExists(archive));
  }
  {
    // An 8 MiB dictionary (match finder about 80 MiB in one block) fits under 128 MiB; 64 MiB still does not.
    const ScopedArchiveMemoryLimit limit(128ull << 20);
    EXPECT_EQ(Create(archive, QVX_TYPE_7Z, nullptr, &big, PresetSwitches(4, false).c_str()), QVX_ERROR_OUT_OF_MEMORY);
    // Preset 2 reuses the m.7z path that preset 4 just failed on. It succeeds only because the
    // failed attempt left nothing there.
    EXPECT_EQ(Create(archive, QVX_TYPE_7Z, nullptr, &big, PresetSwitches(2, false).c_str()), QVX_ERROR_NONE);
    EXPECT_EQ(Create(scratch + L"\\m1.7z", QVX_TYPE_7Z, nullptr, &big, PresetSwitches(1, false).c_str()),
              QVX_ERROR_NONE);
  }
  // The limit objects are gone by now, and preset 4 must succeed. This shows the earlier failures
  // came from the limit, not from the data or the switches.
  EXPECT_EQ(Create(scratch + L"\\m4.7z", QVX_TYPE_7Z, nullptr, &big, PresetSwitches(4, false).c_str()), QVX_ERROR_NONE);
}

TEST_F(Errors, AnItemWhoseNameCannotBeReadFailsTheCall) {
  // The 1 MiB name opens within the limit, but 7-Zip cannot hand it over as
  // text: the item is never listed, extracted or tested under another name
  // (a nameless single item would take the archive's own name).
  const std::wstring scratch = ScratchFolder();
  const std::wstring archive = Fixture(L"hostile\\long_name.tar");
  {
    // 3 << 19 is 1,572,864 bytes, or 1.5 MiB. The item's name is 1 << 20 wchar_t of two bytes
    // each, which is 2 MiB.
    const ScopedArchiveMemoryLimit limit(3ull << 19);
    EXPECT_EQ(ListError(archive, nullptr), QVX_ERROR_OUT_OF_MEMORY);
    EXPECT_EQ(Extract(archive, scratch + L"\\x"), QVX_ERROR_OUT_OF_MEMORY);
    EXPECT_EQ(TestError(archive, nullptr), QVX_ERROR_OUT_OF_MEMORY);
    EXPECT_TRUE(TreeOf(scratch + L"\\x").empty());
  }
  // With no limit the same archive lists normally: one item whose name is 1,048,576 'n'
  // characters.
  const std::vector<Listed> listed = ListOf(archive);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].path, std::wstring(1 << 20, L'n'));
}

TEST_F(Errors, MemoryLimitMakesExtractionFail) {
  const std::wstring scratch = ScratchFolder();
  const std::wstring archive = Fixture(L"7zz\\dict64.7z");
  {
    const ScopedArchiveMemoryLimit limit(32ull << 20);
    EXPECT_EQ(Extract(archive, scratch + L"\\x"), QVX_ERROR_OUT_OF_MEMORY);
    EXPECT_EQ(TestError(archive, nullptr), QVX_ERROR_OUT_OF_MEMORY);
    EXPECT_TRUE(TreeOf(scratch + L"\\x").empty());
  }
  // Once the limit is lifted the same archive tests clean. The failures above were therefore the
  // limit at work, not damage.
  EXPECT_EQ(TestError(archive, nullptr), QVX_ERROR_NONE);
}

}  // namespace
}  // namespace archive_test

/*
 * Helpers for the archive tests: fixture paths come from the QVX_ARCHIVE_FIXTURES variable placed
 * on drive Z:, each test gets its own emptied scratch folder, files and folder trees are read and
 * written for comparison, and the archive library's list, create and extract calls are wrapped to
 * return error codes. ArchiveTest's SetUp needs the variable, points the library at the engine
 * folder and sets the memory limit to 0, which TearDown repeats so a test's own limit never
 * reaches the next test.
 */
#include "archive_test_support.h"

#include <algorithm>
#include <cstdlib>

namespace archive_test {

// Forward slashes become backslashes, and each byte is widened as an unsigned char without
// decoding; for example "/fx/a" gives "Z:\fx\a". An unset or empty variable gives an empty path.
std::wstring FixtureFolder() {
  const char* folder = std::getenv("QVX_ARCHIVE_FIXTURES");
  if (!folder || !*folder) return {};
  std::wstring path = L"Z:";
  for (const char* c = folder; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*c));
  return path;
}

// With no fixture folder the result starts with a bare backslash.
std::wstring Fixture(const std::wstring& relative) { return FixtureFolder() + L"\\" + relative; }

// CreateDirectoryW's result is ignored, so a folder left by an earlier run is simply reused.
std::wstring OutputFolder() {
  const std::wstring folder = Fixture(L"out");
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

std::wstring EngineFolder() { return Fixture(L"engine"); }

// Must run inside a test, since it reads the current test's info; the name is "Suite.Test" with
// '/' turned into '_', so a parameterized "Pack/2" gives "Suite.Pack_2". RemoveTree runs before
// the folder is created again, so leftovers from an earlier run are cleared first.
std::wstring ScratchFolder() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::wstring name;
  for (const char* c = info->test_suite_name(); *c; ++c) name += static_cast<wchar_t>(*c);
  name += L".";
  for (const char* c = info->name(); *c; ++c) name += *c == '/' ? L'_' : static_cast<wchar_t>(*c);
  const std::wstring root = Fixture(L"work");
  CreateDirectoryW(root.c_str(), nullptr);
  const std::wstring folder = root + L"\\" + name;
  RemoveTree(folder);
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot create file";
  size_t at = 0;
  while (at < bytes.size()) {
    DWORD written = 0;
    // WriteFile takes a DWORD count, so at most 1 << 24 bytes (16 MiB) go per call; a failed or
    // zero-byte write stops the loop and the ASSERT_EQ below fails the test.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 1 << 24));
    if (!WriteFile(file, bytes.data() + at, chunk, &written, nullptr) || written == 0) break;
    at += written;
  }
  CloseHandle(file);
  ASSERT_EQ(at, bytes.size());
}

std::string ReadFileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  // A file that cannot be opened reads as empty, the same as an empty file.
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A missing path is neither a file nor a folder, so both checks return false.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {
void CollectTree(const std::wstring& folder, const std::wstring& prefix, std::vector<std::wstring>& out) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A folder is listed with a trailing backslash before its contents, with paths relative to
      // the root, e.g. "a\" then "a\b.txt".
      out.push_back(prefix + name + L"\\");
      CollectTree(folder + L"\\" + name, prefix + name + L"\\", out);
    } else {
      out.push_back(prefix + name);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
}
}  // namespace

std::vector<std::wstring> TreeOf(const std::wstring& folder) {
  std::vector<std::wstring> out;
  CollectTree(folder, L"", out);
  // Sorting makes the result independent of the order in which entries are found, so it can be
  // compared with an expected list.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<Listed> ListOf(const std::wstring& archive, const wchar_t* password) {
  const QvxListRecord* first = nullptr;
  int32_t count = -1;
  QvxListHandle list = OpenListArchive(archive.c_str(), 0, nullptr, nullptr, nullptr, 0, password, &first, &count);
  std::vector<Listed> result;
  if (!list) {
    // A non-fatal failure is added, so the test goes on with an empty list.
    ADD_FAILURE() << "listing failed with " << GetLastArchiveError();
    return result;
  }
  for (int32_t i = 0; i < count; ++i) {
    Listed item;
    item.path = first[i].path;
    item.size = first[i].size;
    item.packedSize = first[i].packedSize;
    item.crc = first[i].crc;
    item.isFolder = first[i].isFolder != 0;
    item.modified = first[i].modified;
    item.attributes = first[i].attributes;
    result.push_back(item);
  }
  CloseListArchive(list);
  return result;
}

// Exact, case-sensitive match on the first item; the pointer stays valid only while the list does.
const Listed* FindListed(const std::vector<Listed>& list, const std::wstring& path) {
  for (const Listed& item : list)
    if (item.path == path) return &item;
  return nullptr;
}

Entries::Entries(std::initializer_list<std::wstring> items) : Entries(std::vector<std::wstring>(items)) {}

// pointers_ holds each string's c_str in order and entries_ views that array with its count;
// strings_ is not changed afterwards, so the pointers stay valid.
Entries::Entries(std::vector<std::wstring> items) : strings_(std::move(items)) {
  for (const std::wstring& s : strings_) pointers_.push_back(s.c_str());
  entries_.items = pointers_.data();
  entries_.count = static_cast<int32_t>(pointers_.size());
}

int32_t Create(const std::wstring& archive, int32_t type, const Entries* withFolder, const Entries* plain,
               const wchar_t* switches, const wchar_t* password, int32_t updateMode) {
  // A null Entries is passed as null; success gives QVX_ERROR_NONE, failure gives the library's
  // last error.
  if (CreateArchive(archive.c_str(), type, withFolder ? withFolder->get() : nullptr, plain ? plain->get() : nullptr,
                    updateMode, switches, password, nullptr, nullptr, nullptr))
    return QVX_ERROR_NONE;
  return GetLastArchiveError();
}

int32_t Extract(const std::wstring& archive, const std::wstring& destination, const Entries* entries, bool withPaths,
                const wchar_t* password, QvxOverwriteCallback overwrite) {
  // The destination gets a trailing backslash, and withPaths becomes 1 or 0.
  if (ExtractArchive(archive.c_str(), 1, (destination + L"\\").c_str(), entries ? entries->get() : nullptr,
                     withPaths ? 1 : 0, password, nullptr, nullptr, nullptr, overwrite))
    return QVX_ERROR_NONE;
  return GetLastArchiveError();
}

std::wstring PresetSwitches(int preset, bool headerEncryption) {
  std::wstring methods;
  // Presets 0 to 3 each have their own method switches; any other value, negative ones included,
  // takes the default.
  switch (preset) {
    case 0:
      methods = L"-ms=off -mhc=off -m0=None -m0=Copy ";
      break;
    case 1:
      methods = L"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=23 -m1mf=hc4 -m1fb=64 ";
      break;
    case 2:
      methods = L"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=23 -m1mf=bt4 -m1fb=64 ";
      break;
    case 3:
      methods =
          L"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=25 -m1mf=bt4 -m1fb=64 -m2=LZMA2 -m2d=20 -m2mf=bt4 -m2fb=64 "
          L"-m3=LZMA2 -m3d=20 -m3mf=bt4 -m3fb=64 -mb0:1 -mb0s1:2 -mb0s2:3 ";
      break;
    default:
      methods =
          L"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=26 -m1mf=bt4 -m1fb=64 -m2=LZMA2 -m2d=20 -m2mf=bt4 -m2fb=64 "
          L"-m3=LZMA2 -m3d=20 -m3mf=bt4 -m3fb=64 -mb0:1 -mb0s1:2 -mb0s2:3 ";
      break;
  }
  // The thread switch the engine puts first on a machine with two
  // processors: "-mmt=2" for every preset there.
  const std::wstring threads = L"-mmt=2 ";
  // Every piece ends with a space, so preset 0 without header encryption gives "-ssw -mhe=off
  // -mmt=2 -ms=off …" with a trailing space.
  return L"-ssw " + std::wstring(headerEncryption ? L"-mhe=on " : L"-mhe=off ") + threads + methods;
}

void ArchiveTest::SetUp() {
  // A failed ASSERT here ends the test before the library is set up.
  ASSERT_FALSE(FixtureFolder().empty()) << "QVX_ARCHIVE_FIXTURES is not set (run through ctest)";
  Set7zipDllDirectory(EngineFolder().c_str());
  SetArchiveMemoryLimit(0);
}

void ArchiveTest::TearDown() { SetArchiveMemoryLimit(0); }

}  // namespace archive_test

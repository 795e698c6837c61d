// qvx.lib places its own 7z.dll in the folder it is given and loads that
// file only: never one found on the DLL search path.
#include "archive_test_support.h"

#include <psapi.h>

namespace archive_test {
namespace {

std::vector<std::wstring> Loaded7zModules() {
  HMODULE modules[1024];
  DWORD needed = 0;
  std::vector<std::wstring> paths;
  if (!EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &needed)) return paths;
  for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 1024; ++i) {
    wchar_t path[MAX_PATH * 2];
    const DWORD length = GetModuleFileNameW(modules[i], path, MAX_PATH * 2);
    std::wstring name(path, length);
    const size_t slash = name.find_last_of(L'\\');
    if (_wcsicmp(name.c_str() + (slash == std::wstring::npos ? 0 : slash + 1), L"7z.dll") == 0) paths.push_back(name);
  }
  return paths;
}

std::wstring ExeFolder() {
  wchar_t path[MAX_PATH * 2];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  std::wstring exe(path, length);
  return exe.substr(0, exe.find_last_of(L'\\'));
}

class EngineLoading : public ArchiveTest {};

TEST_F(EngineLoading, UsesOnlyTheFileItPlacedInTheGivenFolder) {
  const std::wstring scratch = ScratchFolder();
  // The shared folder's copy, for comparison below.
  EXPECT_FALSE(ListOf(Fixture(L"7zz\\payload.7z")).empty());
  // Decoys where the search order would look: the program's folder, the
  // current folder and a PATH folder.
  const std::string decoy = "MZ this is not 7-Zip";
  const std::wstring exeDecoy = ExeFolder() + L"\\7z.dll";
  WriteFileBytes(exeDecoy, decoy);
  CreateDirectoryW((scratch + L"\\cwd").c_str(), nullptr);
  CreateDirectoryW((scratch + L"\\path").c_str(), nullptr);
  WriteFileBytes(scratch + L"\\cwd\\7z.dll", decoy);
  WriteFileBytes(scratch + L"\\path\\7z.dll", decoy);
  wchar_t oldCurrent[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, oldCurrent);
  SetCurrentDirectoryW((scratch + L"\\cwd").c_str());
  SetEnvironmentVariableW(L"PATH", (scratch + L"\\path").c_str());

  // A stale, different 7z.dll already in the folder is replaced.
  const std::wstring folder = scratch + L"\\engine";
  CreateDirectoryW(folder.c_str(), nullptr);
  WriteFileBytes(folder + L"\\7z.dll", "an old, different engine");
  Set7zipDllDirectory(folder.c_str());
  const std::vector<Listed> list = ListOf(Fixture(L"7zz\\payload.7z"));
  EXPECT_FALSE(list.empty());

  SetCurrentDirectoryW(oldCurrent);
  DeleteFileW(exeDecoy.c_str());

  const std::string placed = ReadFileBytes(folder + L"\\7z.dll");
  EXPECT_GT(placed.size(), 1000000u);
  EXPECT_EQ(placed.substr(0, 2), "MZ");
  // Same bytes as the copy placed in the shared engine folder.
  EXPECT_EQ(placed, ReadFileBytes(EngineFolder() + L"\\7z.dll"));
  // No temporary file left beside it.
  EXPECT_EQ(TreeOf(folder), std::vector<std::wstring>{L"7z.dll"});
  for (const std::wstring& module : Loaded7zModules()) {
    const bool ours = _wcsicmp(module.c_str(), (folder + L"\\7z.dll").c_str()) == 0 ||
                      _wcsicmp(module.c_str(), (EngineFolder() + L"\\7z.dll").c_str()) == 0;
    EXPECT_TRUE(ours) << "7z.dll loaded from " << testing::PrintToString(module);
  }
  EXPECT_FALSE(Loaded7zModules().empty());
}

TEST_F(EngineLoading, WithoutAFolderNothingIsLoaded) {
  Set7zipDllDirectory(L"");
  const QvxListRecord* first = nullptr;
  int32_t count = 0;
  EXPECT_EQ(OpenListArchive(Fixture(L"7zz\\payload.7z").c_str(), 0, nullptr, nullptr, nullptr, 0, nullptr, &first,
                            &count),
            nullptr);
  EXPECT_EQ(GetLastArchiveError(), QVX_ERROR_ENGINE);
}

}  // namespace
}  // namespace archive_test

namespace archive_test {
namespace {

// Run as a child process by the test below: places and loads 7z.dll in the
// folder named by QVX_ARCHIVE_RACE_FOLDER. Does nothing in a normal run.
TEST(EngineRaceChild, PlaceAndList) {
  wchar_t folder[MAX_PATH];
  if (!GetEnvironmentVariableW(L"QVX_ARCHIVE_RACE_FOLDER", folder, MAX_PATH)) GTEST_SKIP();
  Set7zipDllDirectory(folder);
  EXPECT_FALSE(ListOf(Fixture(L"7zz\\payload.7z")).empty());
}

TEST_F(EngineLoading, ProcessesRacingForOneFolderAllSucceed) {
  const std::wstring folder = ScratchFolder() + L"\\engine";
  CreateDirectoryW(folder.c_str(), nullptr);
  wchar_t exe[MAX_PATH * 2];
  GetModuleFileNameW(nullptr, exe, MAX_PATH * 2);
  SetEnvironmentVariableW(L"QVX_ARCHIVE_RACE_FOLDER", folder.c_str());
  PROCESS_INFORMATION children[3]{};
  for (PROCESS_INFORMATION& child : children) {
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=EngineRaceChild.*";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ASSERT_TRUE(CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
  }
  SetEnvironmentVariableW(L"QVX_ARCHIVE_RACE_FOLDER", nullptr);
  for (PROCESS_INFORMATION& child : children) {
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 120000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  EXPECT_EQ(TreeOf(folder), std::vector<std::wstring>{L"7z.dll"});
  EXPECT_EQ(ReadFileBytes(folder + L"\\7z.dll"), ReadFileBytes(EngineFolder() + L"\\7z.dll"));
}

DWORD WINAPI ListMissing(void* result) {
  const QvxListRecord* first = nullptr;
  int32_t count = 0;
  QvxListHandle list =
      OpenListArchive(L"Z:\\no\\such\\archive.7z", 0, nullptr, nullptr, nullptr, 0, nullptr, &first, &count);
  *static_cast<int32_t*>(result) = list ? QVX_ERROR_NONE : GetLastArchiveError();
  if (list) CloseListArchive(list);
  return 0;
}

TEST_F(EngineLoading, LastErrorIsKeptPerThread) {
  // Another thread's failure does not change this thread's error.
  EXPECT_FALSE(ListOf(Fixture(L"7zz\\payload.7z")).empty());
  int32_t otherError = 0;
  HANDLE thread = CreateThread(nullptr, 0, &ListMissing, &otherError, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_EQ(otherError, QVX_ERROR_OPEN);
  EXPECT_EQ(GetLastArchiveError(), QVX_ERROR_NONE);
}

}  // namespace
}  // namespace archive_test

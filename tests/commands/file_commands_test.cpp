// The file and folder commands on real files under Wine: existence, locks,
// version resources of libraries built for the test, disk space, the file
// list of "Find All Files" (order, quoting, progress, cancel) and "Delete
// Files Recursive".
#include "commands/file_commands.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "machine_command_test.h"
#include "commands/file_permissions_windows.h"
#include "commands/windows_command_system.h"
#include "engine/engine_error.h"
#include "engine/runner_state.h"
#include "engine/workers/worker_thread.h"
#include "execution_log_capture.h"
#include "file_test_support.h"

namespace quorvex::testing {
namespace {

using namespace std::chrono_literals;

// The fixture library's path as the script would write it.
Text FixturePath(const wchar_t* built) {
  Text path = FromWide(built);
  std::replace(path.begin(), path.end(), u'/', u'\\');
  return path;
}

const Text kVersion1234 = FixturePath(VERSION_FIXTURE_1_2_3_4);   // file version 1.2.3.4
const Text kVersion12100 = FixturePath(VERSION_FIXTURE_1_2_10_0);  // file version 1.2.10.0

void CreateFolder(const Text& path) { ASSERT_TRUE(CreateDirectoryW(Wide(path), nullptr)) << TextToUtf8(path); }

// Creates files and folders below root: names ending in "\" are folders.
void CreateTree(const Text& root, std::initializer_list<const char16_t*> entries) {
  for (const char16_t* entry : entries) {
    const Text path = root + entry;
    if (path.back() == u'\\') {
      CreateFolder(path);
    } else {
      WriteBytes(path, "x");
    }
  }
}

// Every file and folder below root, relative to it, sorted; folders end in "\".
std::vector<Text> TreeBelow(const Text& root) {
  std::vector<Text> entries;
  const std::filesystem::path base(std::wstring(root.begin(), root.end()));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(base)) {
    Text relative = FromWide(entry.path().lexically_relative(base).wstring());
    if (entry.is_directory()) relative += u"\\";
    entries.push_back(relative);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

size_t ItemCount(const Text& delimited) {
  return delimited.empty() ? 0 : std::count(delimited.begin(), delimited.end(), u'|') + 1;
}

class FileCommands : public MachineCommandTest {
 protected:
  Text Exists(TextView path, TextView isFile) {
    Run(RunDoesFileFolderExist, u"Does File/Folder Exist", {u"Exists", path, isFile});
    return Get(u"EXISTS");
  }
  Text Locked(TextView file) {
    Run(RunIsFileLocked, u"Is File Locked", {file, u"Locked"});
    return Get(u"LOCKED");
  }
  Text Version(TextView file) {
    Run(RunGetFileVersion, u"Get File Version", {file, u"$Version$"});
    return Get(u"VERSION");
  }
  Text Newer(TextView file, TextView againstFile, TextView secondFile, TextView versionText) {
    Run(RunCheckFileVersion, u"Check File Version", {u"Newer", file, againstFile, secondFile, versionText});
    return Get(u"NEWER");
  }
  Text FindAll(TextView pattern, TextView recurse, TextView folders) {
    Run(RunFindAllFiles, u"Find All Files", {pattern, recurse, folders, u"Found"});
    return Get(u"FOUND");
  }

  TemporaryFolder folder{L"qvx_file_commands"};
};

TEST_F(FileCommands, ExistenceTellsFilesFromFolders) {
  CreateTree(folder.PathText(), {u"file.txt", u"sub\\"});
  Set(u"HERE", folder.PathText());
  struct Case {
    const char16_t* path;
    const char16_t* isFile;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"$HERE$file.txt", u"TRUE", u"TRUE"},   {u"$HERE$file.txt", u"FALSE", u"FALSE"},
      {u"$HERE$sub", u"FALSE", u"TRUE"},       {u"$HERE$sub\\", u"FALSE", u"TRUE"},
      {u"$HERE$sub", u"TRUE", u"FALSE"},       {u"$HERE$missing", u"TRUE", u"FALSE"},
      {u"$HERE$missing", u"FALSE", u"FALSE"},  {u"$HERE$missing\\file.txt", u"TRUE", u"FALSE"},
  };
  for (const Case& c : cases) EXPECT_EQ(Exists(c.path, c.isFile), c.expected) << TextToUtf8(c.path);
}

// A file another program holds without sharing is locked; a free or missing
// one is not. A read-only file counts as locked exactly when the system
// refuses to open it for writing: Wine, running as root, opens it anyway.
TEST_F(FileCommands, LockedFilesAreThoseThatCannotBeOpenedExclusively) {
  CreateTree(folder.PathText(), {u"held.txt", u"free.txt", u"readonly.txt"});
  const Text held = folder.PathText() + u"held.txt";
  const HANDLE holder = CreateFileW(Wide(held), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Locked(held), u"TRUE");
  CloseHandle(holder);
  EXPECT_EQ(Locked(held), u"FALSE") << "free once the holder let go";

  EXPECT_EQ(Locked(folder.PathText() + u"free.txt"), u"FALSE");
  EXPECT_EQ(Locked(folder.PathText() + u"missing.txt"), u"FALSE");
  EXPECT_EQ(Locked(folder.PathText()), u"FALSE") << "a folder is no file";

  const Text readOnly = folder.PathText() + u"readonly.txt";
  ASSERT_TRUE(SetFileAttributesW(Wide(readOnly), FILE_ATTRIBUTE_READONLY));
  const HANDLE probe = CreateFileW(Wide(readOnly), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  const bool systemRefuses = probe == INVALID_HANDLE_VALUE;
  if (!systemRefuses) CloseHandle(probe);
  EXPECT_EQ(Locked(readOnly), systemRefuses ? u"TRUE" : u"FALSE");
  EXPECT_NE(GetFileAttributesW(Wide(readOnly)) & FILE_ATTRIBUTE_READONLY, 0u) << "the attribute stays";
  SetFileAttributesW(Wide(readOnly), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileCommands, FileVersionComesFromTheVersionResource) {
  WriteBytes(folder.PathText() + u"notes.txt", "not a program");
  EXPECT_EQ(Version(kVersion1234), u"1.2.3.4") << "the file version, not the product version 9.8.7.6";
  EXPECT_EQ(Version(kVersion12100), u"1.2.10.0");
  EXPECT_EQ(Version(folder.PathText() + u"notes.txt"), u"0.0.0.0");
  EXPECT_EQ(Version(folder.PathText() + u"missing.dll"), u"0.0.0.0");
}

TEST_F(FileCommands, CheckFileVersionIsTrueOnlyForAStrictlyNewerFile) {
  WriteBytes(folder.PathText() + u"notes.txt", "not a program");
  const Text notes = folder.PathText() + u"notes.txt";
  struct Case {
    Text file;
    const char16_t* againstFile;
    Text second;
    const char16_t* versionText;
    const char16_t* expected;
  };
  const Case cases[] = {
      {kVersion1234, u"FALSE", u"", u"1.2.3.4", u"FALSE"},
      {kVersion1234, u"FALSE", u"", u"1.2.3", u"TRUE"},
      {kVersion1234, u"FALSE", u"", u"1.2.3.x", u"TRUE"},
      {kVersion1234, u"FALSE", u"", u"1.2.3.5", u"FALSE"},
      {kVersion1234, u"FALSE", u"", u"1.2.10", u"FALSE"},  // parts compare as numbers
      {kVersion12100, u"FALSE", u"", u"1.2.9.65535", u"TRUE"},
      {kVersion1234, u"TRUE", kVersion12100, u"", u"FALSE"},
      {kVersion12100, u"TRUE", kVersion1234, u"", u"TRUE"},
      {kVersion1234, u"TRUE", kVersion1234, u"", u"FALSE"},
      {kVersion1234, u"TRUE", notes, u"", u"TRUE"},  // a file without a version is 0.0.0.0
      {kVersion1234, u"TRUE", notes, u"not.a.version", u"TRUE"},  // the text is not read
      {notes, u"FALSE", u"", u"0.0.0.0", u"FALSE"},
      {folder.PathText() + u"missing.dll", u"FALSE", u"", u"", u"FALSE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Newer(c.file, c.againstFile, c.second, c.versionText), c.expected)
        << TextToUtf8(c.file) << " vs " << TextToUtf8(c.second) << TextToUtf8(c.versionText);
  }
  EXPECT_THROW(Newer(kVersion1234, u"FALSE", u"", u"1.x.3"), EConvertError);
}

TEST_F(FileCommands, DiskSpaceOfAVolumeOrZero) {
  Run(RunCheckDiskSpace, u"Check Disk Space", {u"Free", u"C:\\", u"TRUE"});
  Run(RunCheckDiskSpace, u"Check Disk Space", {u"$Total$", folder.PathText(), u"FALSE"});
  int64_t free = 0;
  int64_t total = 0;
  ASSERT_TRUE(ParseInt64(Get(u"FREE"), free)) << TextToUtf8(Get(u"FREE"));
  ASSERT_TRUE(ParseInt64(Get(u"TOTAL"), total)) << TextToUtf8(Get(u"TOTAL"));
  EXPECT_GT(free, 0);
  EXPECT_GE(total, free);

  for (const Text& bogus : {Text(u"Q:\\"), folder.PathText() + u"missing\\"}) {
    Set(u"FREE", u"before");
    Run(RunCheckDiskSpace, u"Check Disk Space", {u"Free", bogus, u"TRUE"});
    EXPECT_EQ(Get(u"FREE"), u"0") << TextToUtf8(bogus);
  }
}

// With recursion and folders, a subfolder's entries come before the
// subfolder itself, and all of them before the matching files of the folder.
TEST_F(FileCommands, FindAllFilesListsSubfoldersFirst) {
  const Text root = folder.PathText();
  CreateTree(root, {u"top.txt", u"skip.log", u"sub\\", u"sub\\mid.txt", u"sub\\inner\\", u"sub\\inner\\deep.txt",
                    u"sub\\inner\\deep.log"});
  struct Case {
    const char16_t* recurse;
    const char16_t* folders;
    std::vector<Text> expected;
  };
  const Case cases[] = {
      {u"TRUE", u"TRUE",
       {root + u"sub\\inner\\deep.txt", root + u"sub\\inner", root + u"sub\\mid.txt", root + u"sub", root + u"top.txt"}},
      {u"TRUE", u"FALSE", {root + u"sub\\inner\\deep.txt", root + u"sub\\mid.txt", root + u"top.txt"}},
      {u"FALSE", u"TRUE", {root + u"sub", root + u"top.txt"}},
      {u"FALSE", u"FALSE", {root + u"top.txt"}},
  };
  for (const Case& c : cases) {
    Text expected;
    for (const Text& path : c.expected) expected += (expected.empty() ? u"" : u"|") + path;
    EXPECT_EQ(FindAll(root + u"*.txt", c.recurse, c.folders), expected)
        << TextToUtf8(c.recurse) << " " << TextToUtf8(c.folders);
  }
}

TEST_F(FileCommands, FindAllFilesQuotesItemsAndGivesNothingForNoMatch) {
  const Text root = folder.PathText();
  CreateTree(root, {u"a b.txt", u"c.txt"});
  const Text quoted = u"\"" + root + u"a b.txt\"";
  const Text plain = root + u"c.txt";
  const Text found = FindAll(root + u"*.txt", u"FALSE", u"FALSE");
  EXPECT_TRUE(found == quoted + u"|" + plain || found == plain + u"|" + quoted) << TextToUtf8(found);

  Set(u"FOUND", u"before");
  EXPECT_EQ(FindAll(root + u"*.none", u"TRUE", u"FALSE"), u"");
  DeleteVariable(u"FOUND");
  EXPECT_EQ(FindAll(root + u"missing\\*.*", u"TRUE", u"TRUE"), u"");
  EXPECT_TRUE(VariableExists(u"FOUND"));
}

// The result cannot tell a folder that could not be read from one that
// holds nothing; the trace can.
TEST_F(FileCommands, FindAllFilesTracesAFolderItCouldNotRead) {
  const ExecutionLogCapture log(folder.PathText() + u"trace.log");
  const Text root = folder.PathText();
  CreateTree(root, {u"file.txt"});
  EXPECT_EQ(FindAll(root + u"file.txt\\*.*", u"TRUE", u"FALSE"), u"");
  EXPECT_TRUE(log.Contains(u"<Trace>Find All Files: 1 folders could not be read, the first " + root +
                           u"file.txt\\ (error "))
      << TextToUtf8(log.Contents());

  EXPECT_EQ(FindAll(root + u"*.none", u"TRUE", u"FALSE"), u"");
  EXPECT_EQ(FindAll(root + u"missing\\*.*", u"TRUE", u"FALSE"), u"");
  const Text traced = log.Contents();
  EXPECT_EQ(std::count(traced.begin(), traced.end(), u'\n'), 1) << "nothing to read is no failure";
}

// A tree large enough that a search takes many wait steps, made once for
// the tests that search it. Scanning a folder costs far more than listing a
// file, so the tree has many small folders.
class LongSearch : public FileCommands {
 protected:
  static constexpr int kFolders = 40;
  static constexpr int kSubfolders = 25;
  static constexpr int kFilesPerFolder = 3;
  static constexpr size_t kFiles = kFolders * kSubfolders * kFilesPerFolder;
  // Every folder scanned: the root, its folders and their subfolders.
  static constexpr int kFoldersScanned = 1 + kFolders + kFolders * kSubfolders;

  static void SetUpTestSuite() {
    tree_ = new TemporaryFolder(L"qvx_file_commands_long_search");
    for (int f = 0; f < kFolders; ++f) {
      const Text folder = tree_->PathText() + u"d" + IntToText(f) + u"\\";
      CreateDirectoryW(Wide(folder), nullptr);
      for (int s = 0; s < kSubfolders; ++s) {
        const Text subfolder = folder + u"s" + IntToText(s) + u"\\";
        CreateDirectoryW(Wide(subfolder), nullptr);
        for (int i = 0; i < kFilesPerFolder; ++i) WriteBytes(subfolder + u"f" + IntToText(i) + u".txt", "");
      }
    }
  }
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }

  static Text Pattern() { return tree_->PathText() + u"*.txt"; }

 private:
  static inline TemporaryFolder* tree_ = nullptr;
};

// Sets ZARP_IsCancelled from another thread once the search reports its
// first file, and wakes the waiting thread with a message, as a click on the
// cancel button of a page would.
class CancelOnFirstFile {
 public:
  CancelOnFirstFile() : waiting_(GetCurrentThreadId()) {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the waiting thread's queue exists from here on
    thread_ = std::thread([this] {
      const auto end = std::chrono::steady_clock::now() + 30s;
      while (GetVariable(u"ZARP_thProgressText").empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1ms);
      }
      SetVariable(u"ZARP_IsCancelled", u"TRUE", u"Test");
      PostThreadMessageW(waiting_, WM_NULL, 0, 0);
    });
  }
  ~CancelOnFirstFile() { thread_.join(); }

 private:
  DWORD waiting_;
  std::thread thread_;
};

TEST_F(LongSearch, ReportsEachFolderAndFileAsProgress) {
  const Text found = FindAll(Pattern(), u"TRUE", u"FALSE");
  ASSERT_EQ(ItemCount(found), kFiles);
  // One step per folder scanned, round a scale of 0 to 100.
  EXPECT_EQ(Get(u"ZARP_thProgress"), IntToText(kFoldersScanned % 101));
  EXPECT_EQ(Get(u"ZARP_thMax"), u"100");
  EXPECT_EQ(Get(u"ZARP_thProgressText"), found.substr(found.rfind(u'|') + 1)) << "the last file found";
  EXPECT_FALSE(engine.busy);
  EXPECT_EQ(Get(u"ABORTEDONERROR"), u"FALSE");
}

// The cancel reaches the wait through the message loop of an interactive
// engine (no page is up, so no message box either).
TEST_F(LongSearch, ACancelEndsTheSearchWithTheFilesFoundSoFar) {
  engine.silent = false;
  Set(u"ZARP_thProgressText", u"");
  {
    CancelOnFirstFile cancel;
    FindAll(Pattern(), u"TRUE", u"FALSE");
  }
  const Text found = Get(u"FOUND");
  EXPECT_GT(ItemCount(found), 0u);
  EXPECT_LT(ItemCount(found), kFiles);
  EXPECT_EQ(Get(u"ABORTEDONERROR"), u"TRUE");
  EXPECT_FALSE(engine.busy);
}

TEST_F(LongSearch, ACancelUnderAbortOnErrorEndsTheRun) {
  RunnerState runner;
  engine.runner = &runner;
  engine.silent = false;
  Set(u"ABORTONERROR", u"TRUE");
  Set(u"ZARP_thProgressText", u"");
  Set(u"FOUND", u"before");
  {
    CancelOnFirstFile cancel;
    FindAll(Pattern(), u"TRUE", u"FALSE");
  }
  EXPECT_TRUE(runner.endRequested);
  EXPECT_EQ(Get(u"ABORTEDONERROR"), u"FALSE");
  EXPECT_EQ(Get(u"FOUND"), u"before") << "the command does not go on";
}

// A watchdog period of zero gives the worker up as soon as the wait sees the
// cancel: the command goes on at once, and the abandoned search runs down on
// its own.
TEST_F(LongSearch, ASearchGivenUpByTheWatchdogLeavesAnEmptyList) {
  const ExecutionLogCapture log(folder.PathText() + u"trace.log");
  engine.watchdogInterval = 0ms;
  const int abandonedBefore = AbandonedWorkersRunning();
  Set(u"ZARP_IsCancelled", u"TRUE");
  Set(u"FOUND", u"before");

  EXPECT_EQ(FindAll(Pattern(), u"TRUE", u"FALSE"), u"") << "a list from a search given up is not trusted";

  EXPECT_EQ(Get(u"ABORTEDONERROR"), u"TRUE");
  EXPECT_FALSE(engine.busy);
  EXPECT_TRUE(log.Contains(u"<Trace>Find All Files: the search did not stop after the cancel and was abandoned"));
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (AbandonedWorkersRunning() > abandonedBefore && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(AbandonedWorkersRunning(), abandonedBefore) << "the abandoned search stopped on its own";
}

// The files the pattern names below its folder go, read-only ones included,
// and so does every subfolder left empty, read-only or not; the pattern's
// folder itself and what lies outside it stay.
TEST_F(FileCommands, DeleteFilesRecursiveEmptiesTheTreeBelowThePattern) {
  struct Case {
    const char16_t* mask;
    const char16_t* overridePermissions;
    std::vector<Text> remaining;  // below the pattern's folder
  };
  const Case cases[] = {
      {u"*.*", u"FALSE", {}},
      {u"*.*", u"TRUE", {}},
      {u"*.txt", u"FALSE", {u"sub\\", u"sub\\deeper\\", u"sub\\deeper\\c.log"}},
  };
  for (const Case& c : cases) {
    const Text root = folder.PathText() + u"case\\";
    CreateTree(root, {u"", u"outside.txt", u"sibling\\", u"sibling\\x.txt", u"target\\", u"target\\a.txt",
                      u"target\\sub\\", u"target\\sub\\b.txt", u"target\\sub\\deeper\\",
                      u"target\\sub\\deeper\\c.log", u"target\\empty\\"});
    for (const char16_t* readOnly : {u"target\\a.txt", u"target\\sub\\b.txt", u"target\\sub"}) {
      ASSERT_TRUE(SetFileAttributesW(Wide(root + readOnly), FILE_ATTRIBUTE_READONLY));
    }
    Set(u"NATIVE_OVERRIDE_PERMISSIONS", c.overridePermissions);

    Run(RunDeleteFilesRecursive, u"Delete Files Recursive", {root + u"target\\" + c.mask});

    EXPECT_EQ(TreeBelow(root + u"target\\"), c.remaining) << TextToUtf8(c.mask);
    std::vector<Text> whole{u"outside.txt", u"sibling\\", u"sibling\\x.txt", u"target\\"};
    for (const Text& entry : c.remaining) whole.push_back(u"target\\" + entry);
    std::sort(whole.begin(), whole.end());
    EXPECT_EQ(TreeBelow(root), whole) << "outside the pattern's folder " << TextToUtf8(c.mask);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::wstring(root.begin(), root.end()))) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(std::wstring(root.begin(), root.end()), ignored);
  }

  // A pattern whose folder is missing does nothing.
  Run(RunDeleteFilesRecursive, u"Delete Files Recursive", {folder.PathText() + u"missing\\*.*"});
  EXPECT_EQ(TreeBelow(folder.PathText()), std::vector<Text>{});
}

// File access rules are neither kept nor enforced by Wine, so only what the
// calls report and the round trip can be checked here: the saved owner and
// rules are what the file shows again after RestorePermissions.
TEST_F(FileCommands, PermissionOverrideRestoresTheSavedSecurity) {
  const Text file = folder.PathText() + u"secured.txt";
  WriteBytes(file, "x");
  const auto security = [&file] {
    DWORD size = 0;
    const SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    GetFileSecurityW(Wide(file), parts, nullptr, 0, &size);
    std::vector<uint8_t> descriptor(size);
    if (size == 0 || !GetFileSecurityW(Wide(file), parts, descriptor.data(), size, &size)) descriptor.clear();
    return descriptor;
  };
  const std::vector<uint8_t> before = security();
  ASSERT_FALSE(before.empty());

  const SavedPermissions saved = OverridePermissions(file);
  EXPECT_TRUE(saved.Overridden());
  RestorePermissions(saved);
  EXPECT_EQ(security(), before);

  const SavedPermissions missing = OverridePermissions(folder.PathText() + u"missing.txt");
  EXPECT_FALSE(missing.Overridden());
  RestorePermissions(missing);
}

}  // namespace
}  // namespace quorvex::testing

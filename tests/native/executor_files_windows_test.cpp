// "Install Files" and "Copy/Move Local Files" on the real file system of
// the Wine prefix: the common copy, replacing existing files (and putting
// them back byte for byte on rollback), files held open, the per-file
// options, and masks.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <utility>

#include "engine/variables.h"
#include "executor_machine_support.h"
#include "native/native_log.h"
#include "native/native_log_files_windows.h"
#include "native/payload_files.h"
#include "tests/commands/pending_renames_guard.h"
#include "tests/support/machine_snapshot.h"
#include "tests/support/registry_test_key.h"
#include "tests/support/saved_registry_value.h"
#include "tests/support/temporary_folder.h"

namespace quorvex::testing {
namespace {

class TestFileTable : public PayloadFileTable {
 public:
  explicit TestFileTable(std::vector<Text> entries) : entries_(std::move(entries)) {}
  const std::vector<Text>& Entries() const override { return entries_; }

 private:
  std::vector<Text> entries_;
};

// Block of "Install Files": header, target, read-only, hidden, system, stop
// if not installed, self-register, shared, permanent, only if absent.
struct InstallFlags {
  bool readOnly = false;
  bool stopIfNotInstalled = false;
  bool shared = false;
  bool permanent = false;
  bool onlyIfAbsent = false;
};

std::vector<Text> InstallBlock(const Text& target, const InstallFlags& flags) {
  auto flag = [](bool on) { return on ? Text(u"TRUE") : Text(u"FALSE"); };
  return {u"HDR1", target, flag(flags.readOnly), u"FALSE", u"FALSE", flag(flags.stopIfNotInstalled), u"FALSE",
          flag(flags.shared), flag(flags.permanent), flag(flags.onlyIfAbsent)};
}

class InstallFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(source_.PathText() + u"a.txt", "new a");
    CreateDirectoryW(Wide(source_.PathText() + u"sub"), nullptr);
    WriteFileBytes(source_.PathText() + u"sub\\b.dat", std::string(100000, 'b'));
    host_.SetSourceFolder(source_.PathText());
    host_.SetRevisionCacheFolder(cache_.PathText());
    host_.Engine().services.Provide<PayloadFileTable>(&table_);
    SetVariable(u"NATIVE_HARDLINK", u"FALSE", u"Test");
  }
  void TearDown() override {
    SetVariable(u"NATIVE_HARDLINK", u"FALSE", u"Test");
  }

  Text Target(TextView name) const { return target_.PathText() + u"app\\" + Text(name); }
  // Every folder and file below the target with its attributes and content.
  test_support::MachineSnapshot TargetSnapshot() const {
    test_support::SnapshotScope scope;
    scope.AddFolderTree(target_.Path());
    return test_support::MachineSnapshot::Capture(scope);
  }

  test_support::TemporaryFolder source_{L"QuorvexInstallSource"};
  test_support::TemporaryFolder target_{L"QuorvexInstallTarget"};
  test_support::TemporaryFolder cache_{L"QuorvexInstallCache"};
  TestFileTable table_{{u"HDR0", u"NEWHEADER", u"other.txt", u"", u"HDR1", u"NEWHEADER", u"a.txt", u"",
                        u"sub\\b.dat", u"", u"HDR2", u"NEWHEADER", u"c.txt", u""}};
  MachineHost host_;
};

TEST_F(InstallFilesTest, CopiesTheGroupAndRollbackLeavesTheMachineAsItWas) {
  const test_support::MachineSnapshot before = TargetSnapshot();
  ASSERT_TRUE(host_.Run(u"Install Files", InstallBlock(target_.PathText() + u"app", {})));
  EXPECT_EQ(ReadFileBytes(Target(u"a.txt")), "new a");
  EXPECT_EQ(ReadFileBytes(Target(u"b.dat")), std::string(100000, 'b'));
  EXPECT_TRUE(host_.byteProgress);
  EXPECT_EQ(host_.ProgressUnits(), 1024u + 5u + 100000u);  // the folder made, then the bytes copied
  EXPECT_TRUE(host_.Logged(u"        < " + Target(u"a.txt") + u" >"));
  ASSERT_EQ(host_.undo.size(), 3u);
  EXPECT_EQ(host_.undo[0].action, UndoAction(DeleteFolder{{target_.PathText() + u"app"}}));
  EXPECT_EQ(host_.undo[1].action, UndoAction(DeleteFile{Target(u"a.txt")}));
  EXPECT_EQ(host_.undo[2].action, UndoAction(DeleteFile{Target(u"b.dat")}));

  EXPECT_EQ(host_.UndoAll(), std::vector<UndoOutcome>(3, UndoOutcome::Done));
  EXPECT_TRUE(test_support::SameMachineState(before, TargetSnapshot()));
}

// A host that runs something just before the copy of one file begins (its
// first progress report names the file).
class HookedHost final : public MachineHost {
 public:
  HookedHost(Text file, std::function<void()> hook) : file_(std::move(file)), hook_(std::move(hook)) {}
  bool NativeProgress(TextView text, uint64_t units) override {
    if (hook_ && text == file_) std::exchange(hook_, nullptr)();
    return MachineHost::NativeProgress(text, units);
  }

 private:
  Text file_;
  std::function<void()> hook_;
};

// The files of a new target are logged in one batch before they are
// copied. A file of the batch that is not installed after all has its
// element withdrawn, and a target that appeared in the meantime (another
// program wrote it) is kept aside like any existing file, never covered by
// the batch's "Delete File": rollback leaves it as it was.
TEST_F(InstallFilesTest, AFileOfTheBatchThatIsNotCopiedLeavesNoElementBehind) {
  struct Case {
    const char* what;
    std::function<void(HookedHost&)> arrange;
    bool userFileAppears;
  };
  const std::vector<Case> cases{
      {"the target appears", [](HookedHost&) {}, true},
      {"the copy fails and the failure is ignored",
       [&](HookedHost& host) {
         DeleteFileW(Wide(source_.PathText() + u"a.txt"));
         host.ScriptErrors({{ErrorAnswer::Continue, nullptr}});
       },
       false},
  };
  const Text folder = target_.PathText() + u"app";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    WriteFileBytes(source_.PathText() + u"a.txt", "new a");
    HookedHost host(Target(u"a.txt"), [&] {
      if (test.userFileAppears) WriteFileBytes(Target(u"a.txt"), "the user's a");
    });
    host.SetSourceFolder(source_.PathText());
    host.Engine().services.Provide<PayloadFileTable>(&table_);
    test.arrange(host);

    ASSERT_TRUE(host.Run(u"Install Files", InstallBlock(folder, {})));
    EXPECT_EQ(ReadFileBytes(Target(u"b.dat")), std::string(100000, 'b'));
    std::vector<UndoAction> expected{DeleteFolder{{folder}}, DeleteFile{Target(u"b.dat")}};
    if (test.userFileAppears) {
      EXPECT_EQ(ReadFileBytes(Target(u"a.txt")), "new a");
      ASSERT_EQ(host.undo.size(), 3u);
      const RestoreFile* restore = std::get_if<RestoreFile>(&host.undo[1].action);
      ASSERT_NE(restore, nullptr);
      EXPECT_EQ(restore->target, Target(u"a.txt"));
      expected.insert(expected.begin() + 1, *restore);
    } else {
      EXPECT_FALSE(Exists(Target(u"a.txt")));
    }
    std::vector<UndoAction> logged;
    for (const UndoElement& element : host.undo) logged.push_back(element.action);
    EXPECT_EQ(logged, expected);

    host.UndoAll();
    EXPECT_FALSE(Exists(Target(u"b.dat")));
    if (test.userFileAppears) {
      EXPECT_EQ(ReadFileBytes(Target(u"a.txt")), "the user's a");
      DeleteFileW(Wide(Target(u"a.txt")));
      RemoveDirectoryW(Wide(folder));
    }
    EXPECT_FALSE(Exists(folder));
  }
}

// A host whose undo elements go to the engine's undo log on the disk, and
// which replays that log on the machine.
class LoggingHost final : public MachineHost, public UndoReplayHost {
 public:
  explicit LoggingHost(TNativeLog& log) : log_(log) {}
  bool LogUndo(UndoAction action) override { return log_.LogBeforeChange(MakeUndoElement(std::move(action), Bitness())); }
  void UnlogLast() override { log_.UnlogLast(); }
  bool LogUndoBatch(const std::vector<UndoAction>& actions) override {
    std::vector<UndoElement> elements;
    for (const UndoAction& action : actions) elements.push_back(MakeUndoElement(action, Bitness()));
    return log_.LogBeforeChanges(elements);
  }
  bool UnlogLastDurably(size_t count) override { return log_.UnlogLastDurably(count); }
  bool NativeProgress(TextView text, uint64_t units) override { return MachineHost::NativeProgress(text, units); }
  void WriteLogLine(TextView line) override { MachineHost::WriteLogLine(line); }
  void BeginReplay(uint64_t) override {}
  void EndReplay() override {}
  UndoStepResult Undo(const UndoElement& element, bool runCompleted) override {
    return UndoOnMachine(*this, element, runCompleted);
  }

 private:
  TNativeLog& log_;
};

// A large group: the target folder is listed once instead of asking about
// each file. Files that are there are kept aside and come back on
// rollback; the others are logged in batches.
TEST_F(InstallFilesTest, ALargeGroupKeepsWhatWasThereAndRollsBackWhole) {
  std::vector<Text> entries{u"BIG", u"NEWHEADER"};
  for (int i = 0; i < 40; ++i) {
    const Text name = u"f" + IntToText(i) + u".txt";
    WriteFileBytes(source_.PathText() + name, "new " + TextToUtf8(name));
    entries.insert(entries.end(), {name, u""});
  }
  TestFileTable table(entries);
  const Text folder = target_.PathText() + u"app";
  CreateDirectoryW(Wide(folder), nullptr);
  WriteFileBytes(Target(u"f7.txt"), "the user's 7");
  WriteFileBytes(Target(u"f30.txt"), "the user's 30");
  const test_support::MachineSnapshot before = TargetSnapshot();

  MachineHost host;
  host.SetSourceFolder(source_.PathText());
  host.Engine().services.Provide<PayloadFileTable>(&table);
  std::vector<Text> block = InstallBlock(folder, {});
  block[0] = u"BIG";
  ASSERT_TRUE(host.Run(u"Install Files", block));
  EXPECT_EQ(ReadFileBytes(Target(u"f7.txt")), "new f7.txt");
  EXPECT_EQ(ReadFileBytes(Target(u"f39.txt")), "new f39.txt");
  std::vector<Text> restored, deleted;
  for (const UndoElement& element : host.undo) {
    if (const auto* restore = std::get_if<RestoreFile>(&element.action)) restored.push_back(LowerText(restore->target));
    if (const auto* file = std::get_if<DeleteFile>(&element.action)) deleted.push_back(file->path);
  }
  EXPECT_EQ(restored, (std::vector<Text>{LowerText(Target(u"f7.txt")), LowerText(Target(u"f30.txt"))}));
  EXPECT_EQ(deleted.size(), 38u);

  host.UndoAll();
  EXPECT_TRUE(test_support::SameMachineState(before, TargetSnapshot()));
  EXPECT_EQ(ReadFileBytes(Target(u"f7.txt")), "the user's 7");
}

// An engine killed at any point of a batch (its run left open in the log,
// the elements of the files not copied yet already there) is taken back by
// the next run: the files copied and the folder go, nothing else changes.
TEST_F(InstallFilesTest, ARunKilledInTheMiddleOfABatchIsTakenBackByTheNextRun) {
  SetVariable(u"NATIVE_LOGGING", u"", u"Test");
  test_support::TemporaryFolder logs{L"QuorvexInstallLogs"};
  WindowsNativeLogFiles files;
  const auto base = [&] { return logs.PathText() + u"cache\\{PRODUCT}"; };
  const test_support::MachineSnapshot before = TargetSnapshot();
  int killedBetweenTheFiles = 0;
  for (size_t killedAt = 1;; ++killedAt) {
    SCOPED_TRACE(::testing::Message() << "killed at progress report " << killedAt);
    bool completed = false;
    {
      TNativeLog killed(files, base, u"{KILLED-" + IntToText(static_cast<int64_t>(killedAt)) + u"}");
      LoggingHost host(killed);
      host.SetSourceFolder(source_.PathText());
      host.Engine().services.Provide<PayloadFileTable>(&table_);
      host.StopAtProgressCall(killedAt);
      completed = host.Run(u"Install Files", InstallBlock(target_.PathText() + u"app", {}));
      killed.CloseFiles();
    }  // the process ends here: no rollback, no end of its run
    if (Exists(Target(u"a.txt")) && !Exists(Target(u"b.dat"))) ++killedBetweenTheFiles;
    TNativeLog next(files, base, u"{NEXT}");
    LoggingHost replay(next);
    EXPECT_EQ(next.ProcessNativeLog(ReplayScope::InterruptedRuns, replay), 1);
    next.CloseFiles();
    EXPECT_TRUE(next.FindInterruptedRuns().empty());
    if (completed) break;  // taken back all the same, as a run killed after its last step
    EXPECT_TRUE(test_support::SameMachineState(before, TargetSnapshot()));
  }
  EXPECT_GT(killedBetweenTheFiles, 0) << "no kill came after one file of the batch and before the other";
}

TEST_F(InstallFilesTest, AReplacedFileComesBackByteForByteOnRollbackAndGoesOnUninstall) {
  CreateDirectoryW(Wide(target_.PathText() + u"app"), nullptr);
  WriteFileBytes(Target(u"a.txt"), "old a, the user's");
  SetFileAttributesW(Wide(Target(u"a.txt")), FILE_ATTRIBUTE_READONLY);
  const test_support::MachineSnapshot before = TargetSnapshot();

  ASSERT_TRUE(host_.Run(u"Install Files", InstallBlock(target_.PathText() + u"app", {})));
  EXPECT_EQ(ReadFileBytes(Target(u"a.txt")), "new a");
  ASSERT_EQ(host_.undo.size(), 2u);
  const RestoreFile* restore = std::get_if<RestoreFile>(&host_.undo[0].action);
  ASSERT_NE(restore, nullptr);
  EXPECT_EQ(restore->target, Target(u"a.txt"));
  EXPECT_EQ(ReadFileBytes(restore->keptCopy), "old a, the user's");

  EXPECT_EQ(host_.UndoAll(false), std::vector<UndoOutcome>(2, UndoOutcome::Done));
  EXPECT_TRUE(test_support::SameMachineState(before, TargetSnapshot()));

  // Installed again and uninstalled: the file and its kept copy both go.
  MachineHost again;
  again.SetSourceFolder(source_.PathText());
  again.Engine().services.Provide<PayloadFileTable>(&table_);
  ASSERT_TRUE(again.Run(u"Install Files", InstallBlock(target_.PathText() + u"app", {})));
  const Text kept = std::get<RestoreFile>(again.undo[0].action).keptCopy;
  again.UndoAll(true);
  EXPECT_FALSE(Exists(Target(u"a.txt")));
  EXPECT_FALSE(Exists(kept));
}

TEST_F(InstallFilesTest, AFileHeldOpenIsMovedAsideAndGoesAtTheNextRestart) {
  const PendingRenamesGuard pendingRenames;
  CreateDirectoryW(Wide(target_.PathText() + u"app"), nullptr);
  WriteFileBytes(Target(u"a.txt"), "old, in use");
  // Open without sharing: the engine sees it held by another program, but
  // the file can still be renamed.
  const HANDLE held = CreateFileW(Wide(Target(u"a.txt")), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(host_.Run(u"Install Files", InstallBlock(target_.PathText() + u"app", {})));
  CloseHandle(held);
  EXPECT_EQ(ReadFileBytes(Target(u"a.txt")), "new a");
  const Text kept = std::get<RestoreFile>(host_.undo.at(0).action).keptCopy;
  EXPECT_EQ(ReadFileBytes(kept), "old, in use");
  const std::optional<std::wstring> pending = PendingRenamesGuard::Read();
  ASSERT_TRUE(pending);
  EXPECT_NE(pending->find(WideCopy(kept)), std::wstring::npos);
}

TEST_F(InstallFilesTest, AFileThatCannotBeMovedIsReplacedAtTheNextRestart) {
  const PendingRenamesGuard pendingRenames;
  CreateDirectoryW(Wide(target_.PathText() + u"app"), nullptr);
  WriteFileBytes(Target(u"a.txt"), "old, locked");
  // No sharing at all: neither replaced nor renamed while open.
  const HANDLE held =
      CreateFileW(Wide(Target(u"a.txt")), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(host_.Run(u"Install Files", InstallBlock(target_.PathText() + u"app", {})));
  CloseHandle(held);
  EXPECT_TRUE(host_.rebootNeeded);
  EXPECT_EQ(ReadFileBytes(Target(u"a.txt")), "old, locked");
  EXPECT_EQ(host_.undo.at(0).action, UndoAction(RestoreFile{Target(u"a.txt"), u""}));
  const std::optional<std::wstring> pending = PendingRenamesGuard::Read();
  ASSERT_TRUE(pending);
  // The replacement waits in the engine cache and names the target.
  EXPECT_NE(pending->find(WideCopy(cache_.PathText() + u"move.0")), std::wstring::npos);
  EXPECT_NE(pending->find(WideCopy(Target(u"a.txt"))), std::wstring::npos);
  EXPECT_EQ(ReadFileBytes(cache_.PathText() + u"move.0"), "new a");
}

TEST_F(InstallFilesTest, OnlyIfAbsentAndStopIfNotInstalled) {
  CreateDirectoryW(Wide(target_.PathText() + u"app"), nullptr);
  WriteFileBytes(Target(u"a.txt"), "present");
  {
    InstallFlags flags;
    flags.onlyIfAbsent = true;
    ASSERT_TRUE(host_.Run(u"Install Files", InstallBlock(target_.PathText() + u"app", flags)));
    EXPECT_EQ(ReadFileBytes(Target(u"a.txt")), "present");
    EXPECT_EQ(ReadFileBytes(Target(u"b.dat")), std::string(100000, 'b'));
  }
  {
    // The user declines to overwrite a.txt: with stop if not installed the
    // action ends there.
    MachineHost host;
    host.SetSourceFolder(source_.PathText());
    host.Engine().services.Provide<PayloadFileTable>(&table_);
    host.ScriptOverwrites({OverwriteAnswer::Skip});
    DeleteFileW(Wide(Target(u"b.dat")));
    InstallFlags flags;
    flags.stopIfNotInstalled = true;
    EXPECT_FALSE(host.Run(u"Install Files", InstallBlock(target_.PathText() + u"app", flags)));
    EXPECT_EQ(ReadFileBytes(Target(u"a.txt")), "present");
    EXPECT_FALSE(Exists(Target(u"b.dat")));
    EXPECT_TRUE(host.undo.empty());
  }
}

TEST_F(InstallFilesTest, SharedFilesAreCountedAndUninstallLowersTheCounter) {
  const Text counterKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";
  auto counter = [&](const Text& file) {
    return test_support::ReadRegistryDword(HKEY_LOCAL_MACHINE, WideCopy(counterKey), WideCopy(file), KEY_WOW64_64KEY);
  };
  // No counter for either file while the test runs, and none left after it.
  const test_support::RegistryValueOverride noCounterA(HKEY_LOCAL_MACHINE, WideCopy(counterKey), KEY_WOW64_64KEY,
                                                       WideCopy(Target(u"a.txt")), std::nullopt);
  const test_support::RegistryValueOverride noCounterB(HKEY_LOCAL_MACHINE, WideCopy(counterKey), KEY_WOW64_64KEY,
                                                       WideCopy(Target(u"b.dat")), std::nullopt);
  CreateDirectoryW(Wide(target_.PathText() + u"app"), nullptr);
  WriteFileBytes(Target(u"a.txt"), "was there");
  InstallFlags flags;
  flags.shared = true;
  ASSERT_TRUE(host_.Run(u"Install Files", InstallBlock(target_.PathText() + u"app", flags)));
  // A file that was there without a counter counts 2, a new one 1.
  EXPECT_EQ(counter(Target(u"a.txt")), 2u);
  EXPECT_EQ(counter(Target(u"b.dat")), 1u);
  EXPECT_TRUE(host_.Logged(u"          < share " + Target(u"a.txt") + u" >"));
  for (const UndoElement& element : host_.undo) EXPECT_FALSE(std::holds_alternative<DeleteFile>(element.action));

  host_.UndoAll(true);
  EXPECT_EQ(counter(Target(u"a.txt")), 1u);
  EXPECT_TRUE(Exists(Target(u"a.txt")));
  EXPECT_EQ(counter(Target(u"b.dat")), std::nullopt);
  EXPECT_FALSE(Exists(Target(u"b.dat")));
}

TEST_F(InstallFilesTest, AttributesAndPermanentFiles) {
  InstallFlags flags;
  flags.readOnly = true;
  flags.permanent = true;
  ASSERT_TRUE(host_.Run(u"Install Files", InstallBlock(target_.PathText() + u"app", flags)));
  EXPECT_NE(GetFileAttributesW(Wide(Target(u"a.txt"))) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_TRUE(host_.Logged(u"          < attributes " + Target(u"a.txt") + u" >"));
  // Only the folder it created is logged; the permanent files stay.
  ASSERT_EQ(host_.undo.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<DeleteFolder>(host_.undo[0].action));
  // Installing over a read-only file of its own works.
  MachineHost again;
  again.SetSourceFolder(source_.PathText());
  again.Engine().services.Provide<PayloadFileTable>(&table_);
  EXPECT_TRUE(again.Run(u"Install Files", InstallBlock(target_.PathText() + u"app", {})));
  EXPECT_TRUE(again.errorPrompts.empty());
  for (const Text& name : {Text(u"a.txt"), Text(u"b.dat")}) SetFileAttributesW(Wide(Target(name)), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(InstallFilesTest, AHardLinkWhenAllowedOnTheSameVolume) {
  SetVariable(u"NATIVE_HARDLINK", u"TRUE", u"Test");
  ASSERT_TRUE(host_.Run(u"Install Files", InstallBlock(target_.PathText() + u"app", {})));
  BY_HANDLE_FILE_INFORMATION information{};
  const HANDLE file = CreateFileW(Wide(Target(u"a.txt")), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  GetFileInformationByHandle(file, &information);
  CloseHandle(file);
  EXPECT_EQ(information.nNumberOfLinks, 2u);
  EXPECT_EQ(host_.ProgressUnits(), 1024u + 5u + 100000u);
}

TEST_F(InstallFilesTest, AMissingSourceIsAFailedStep) {
  DeleteFileW(Wide(source_.PathText() + u"a.txt"));
  host_.ScriptErrors({{ErrorAnswer::Retry, [&] { WriteFileBytes(source_.PathText() + u"a.txt", "late"); }}});
  ASSERT_TRUE(host_.Run(u"Install Files", InstallBlock(target_.PathText() + u"app", {})));
  EXPECT_EQ(ReadFileBytes(Target(u"a.txt")), "late");
  ASSERT_EQ(host_.errorPrompts.size(), 1u);
  EXPECT_NE(host_.errorPrompts[0].message.find(u"\r\r" + Target(u"a.txt")), Text::npos);
}

TEST_F(InstallFilesTest, AfterACompletedRunTheKeptCopyIsDiscarded) {
  CreateDirectoryW(Wide(target_.PathText() + u"app"), nullptr);
  WriteFileBytes(Target(u"a.txt"), "old");
  ASSERT_TRUE(host_.Run(u"Install Files", InstallBlock(target_.PathText() + u"app", {})));
  const Text kept = std::get<RestoreFile>(host_.undo.at(0).action).keptCopy;
  ASSERT_TRUE(Exists(kept));
  for (const UndoElement& element : host_.undo) DiscardKeptCopy(element);
  EXPECT_FALSE(Exists(kept));
  EXPECT_EQ(ReadFileBytes(Target(u"a.txt")), "new a");
}

TEST_F(InstallFilesTest, CancelAndAbortEndTheActionAndLeaveTheOldFile) {
  CreateDirectoryW(Wide(target_.PathText() + u"app"), nullptr);
  WriteFileBytes(Target(u"b.dat"), "old b");
  {
    // Told to stop during the copy of b.dat (its fourth progress report).
    MachineHost host;
    host.SetSourceFolder(source_.PathText());
    host.Engine().services.Provide<PayloadFileTable>(&table_);
    host.StopAtProgressCall(6);
    EXPECT_FALSE(host.Run(u"Install Files", InstallBlock(target_.PathText() + u"app", {})));
    EXPECT_EQ(ReadFileBytes(Target(u"b.dat")), "old b");
    // What stays logged is what was done: a.txt.
    ASSERT_EQ(host.undo.size(), 1u);
    EXPECT_EQ(host.undo[0].action, UndoAction(DeleteFile{Target(u"a.txt")}));
    host.UndoAll();
  }
  {
    // The user cancels at the overwrite question (only b.dat, which is
    // there, is asked about).
    MachineHost host;
    host.SetSourceFolder(source_.PathText());
    host.Engine().services.Provide<PayloadFileTable>(&table_);
    host.ScriptOverwrites({OverwriteAnswer::Abort});
    EXPECT_FALSE(host.Run(u"Install Files", InstallBlock(target_.PathText() + u"app", {})));
    EXPECT_EQ(ReadFileBytes(Target(u"b.dat")), "old b");
    EXPECT_FALSE(host.Logged(u"        </Install Files>"));
  }
}

TEST_F(InstallFilesTest, AFailedSelfRegistrationIsAFailedStep) {
  std::vector<Text> block = InstallBlock(target_.PathText() + u"app", {});
  block[6] = u"TRUE";
  host_.ScriptErrors({{ErrorAnswer::Continue, nullptr}, {ErrorAnswer::Continue, nullptr}});
  ASSERT_TRUE(host_.Run(u"Install Files", block));
  // Neither file is a library regsvr32 can register: both prompts name the
  // file; the files stay installed and no "Unregister File" is left.
  ASSERT_EQ(host_.errorPrompts.size(), 2u);
  EXPECT_NE(host_.errorPrompts[0].message.find(u"\r\r" + Target(u"a.txt")), Text::npos);
  EXPECT_TRUE(Exists(Target(u"a.txt")));
  for (const UndoElement& element : host_.undo) EXPECT_FALSE(std::holds_alternative<UnregisterFile>(element.action));
  EXPECT_FALSE(host_.Logged(u"          < regsvr32 " + Target(u"a.txt") + u" >"));
}

TEST(PayloadFileTable, TheGroupOfAHeader) {
  const std::vector<Text> table = {u"H1", u"NEWHEADER", u"a.txt", u"", u"sub\\b.dll", u"b", u"H2", u"NEWHEADER",
                                   u"c.txt", u""};
  const std::vector<PayloadFile> files = PayloadGroup(table, u"H1");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[1].relativePath, u"sub\\b.dll");
  EXPECT_EQ(files[1].secondValue, u"b");
  EXPECT_EQ(PayloadFileName(files[1].relativePath), u"b.dll");
  EXPECT_EQ(PayloadGroup(table, u"H2").size(), 1u);
  EXPECT_TRUE(PayloadGroup(table, u"H3").empty());
}

TEST(CopyMoveLocalFilesExecutor, CopiesAndMovesWithMasks) {
  const test_support::TemporaryFolder source(L"QuorvexCopySource");
  const test_support::TemporaryFolder target(L"QuorvexCopyTarget");
  CreateDirectoryW(Wide(source.PathText() + u"deep"), nullptr);
  WriteFileBytes(source.PathText() + u"one.txt", "1");
  WriteFileBytes(source.PathText() + u"two.log", "2");
  WriteFileBytes(source.PathText() + u"deep\\three.txt", "3");
  {
    // Recursive copy keeps the sub-folders; a wildcard mask ignores the new name.
    MachineHost host;
    ASSERT_TRUE(host.Run(u"Copy/Move Local Files",
                         {source.PathText(), u"*.txt", target.PathText() + u"out", u"TRUE", u"TRUE", u"renamed.txt"}));
    EXPECT_EQ(ReadFileBytes(target.PathText() + u"out\\one.txt"), "1");
    EXPECT_EQ(ReadFileBytes(target.PathText() + u"out\\deep\\three.txt"), "3");
    EXPECT_FALSE(Exists(target.PathText() + u"out\\two.log"));
    EXPECT_FALSE(Exists(target.PathText() + u"out\\renamed.txt"));
    EXPECT_TRUE(host.Logged(u"        < " + source.PathText() + u"one.txt -> " + target.PathText() + u"out\\one.txt >"));
    EXPECT_TRUE(host.Logged(u"        < " + source.PathText() + u"*.txt -> " + target.PathText() + u"out\\ >"));
    EXPECT_EQ(host.progress.at(0).units, 1048576u);
    host.UndoAll();
    EXPECT_FALSE(Exists(target.PathText() + u"out"));
    EXPECT_TRUE(Exists(source.PathText() + u"one.txt"));
  }
  {
    // One file moved under a new name, not recursively.
    MachineHost host;
    ASSERT_TRUE(host.Run(u"Copy/Move Local Files",
                         {source.PathText(), u"two.log", target.PathText(), u"FALSE", u"FALSE", u"moved.log"}));
    EXPECT_FALSE(Exists(source.PathText() + u"two.log"));
    EXPECT_EQ(ReadFileBytes(target.PathText() + u"moved.log"), "2");
    // A rollback does not delete the only copy of a moved file.
    host.UndoAll();
    EXPECT_EQ(ReadFileBytes(target.PathText() + u"moved.log"), "2");
  }
}

}  // namespace
}  // namespace quorvex::testing

// The undo log as the native thread writes it: ahead of each change, in
// batches, across a crash; each run marked so that a rollback takes back
// only its own run and a later run finds one that was killed; the log's
// location chosen by NATIVE_LOGGING.
#include <gtest/gtest.h>

#include "engine/variables.h"
#include "memory_log_files.h"
#include "native/native_log.h"

namespace quorvex::testing {
namespace {

constexpr TextView kFolder = u"C:\\Cache\\{REV}\\";
constexpr TextView kBase = u"C:\\Cache\\{REV}\\{PRODUCT}";

UndoElement File(TextView path) { return MakeUndoElement(DeleteFile{Text(path)}, BitnessMode::Win32); }

// Records the elements a replay undoes, newest first.
class RecordingReplay final : public UndoReplayHost {
 public:
  std::vector<Text> undone;
  uint64_t maximum = 0;
  void BeginReplay(uint64_t progressMaximum) override { maximum = progressMaximum; }
  void EndReplay() override {}
  UndoStepResult Undo(const UndoElement& element, bool) override {
    undone.push_back(UndoProgressText(element.action));
    return {};
  }
  bool NativeProgress(TextView, uint64_t) override { return true; }
  void WriteLogLine(TextView) override {}
};

class NativeLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearAll();
    SetVariable(u"NATIVE_LOGGING", u"", u"Initialization");
    files.folders.insert(u"C:\\");
  }
  void TearDown() override { ClearAll(); }

  // One process's log: a new object with its own session.
  std::unique_ptr<TNativeLog> Process(TextView session) {
    return std::make_unique<TNativeLog>(files, [] { return Text(kBase); }, Text(session));
  }

  std::vector<LogEntry> OnDisk(TextView base = kBase) {
    TNativeLog reader(files, [] { return Text(kBase); }, u"reader");
    return reader.Read(base).entries;
  }

  std::vector<Text> FilesOnDisk() {
    std::vector<Text> paths;
    for (const auto& [path, content] : files.files) paths.push_back(path);
    return paths;
  }

  MemoryLogFiles files;
};

TEST_F(NativeLogTest, AnElementIsOnTheDiskBeforeTheCallReturns) {
  auto log = Process(u"{S}");
  ASSERT_TRUE(log->LogBeforeChange(File(u"C:\\App\\a.dll")));
  // The change would be made now: the element must already be readable.
  EXPECT_EQ(OnDisk(), (std::vector<LogEntry>{RunStartMarker{u"{S}.1"}, File(u"C:\\App\\a.dll")}));
  EXPECT_FALSE(log->HasPendingEntries());
  // The log's folder did not exist: it was created for the first element.
  EXPECT_EQ(files.journal.front(), "create folder C:\\Cache\\{REV}\\");
  // The kind line goes last, after the lines it needs.
  const std::vector<std::string> appends(files.journal.end() - 4, files.journal.end());
  EXPECT_EQ(appends[0].rfind("append C:\\Cache\\{REV}\\{PRODUCT}.native.data.log", 0), 0u);
  EXPECT_EQ(appends[1].rfind("append C:\\Cache\\{REV}\\{PRODUCT}.native.weight.log", 0), 0u);
  EXPECT_EQ(appends[2].rfind("append C:\\Cache\\{REV}\\{PRODUCT}.native.bitness.log", 0), 0u);
  EXPECT_EQ(appends[3].rfind("append C:\\Cache\\{REV}\\{PRODUCT}.native.elements.log", 0), 0u);
}

TEST_F(NativeLogTest, ElementsThatPrecedeOneChangeAreWrittenInOneBatch) {
  auto log = Process(u"{S}");
  for (TextView path : {u"C:\\1", u"C:\\2", u"C:\\3"}) ASSERT_TRUE(log->LogUndo(File(path)));
  EXPECT_EQ(files.appends, 0);
  EXPECT_TRUE(log->HasPendingEntries());
  ASSERT_TRUE(log->Flush());
  EXPECT_EQ(files.appends, 4) << "one append per file";
  EXPECT_EQ(OnDisk().size(), 4u);
}

// A write that fails part-way (a full disk, a crash) leaves a torn entry;
// the element it was for is not logged and its change is not made. The
// next write aligns the files again, so every later entry is read whole.
TEST_F(NativeLogTest, AFailedWriteLeavesNoElementBehind) {
  for (int failing = 1; failing <= 4; ++failing) {
    for (size_t kept : {size_t{0}, size_t{3}}) {
      SCOPED_TRACE(::testing::Message() << "append " << failing << " keeps " << kept << " bytes");
      files = MemoryLogFiles{};
      files.folders = {u"C:\\", Text(kFolder)};
      auto log = Process(u"{S}");
      ASSERT_TRUE(log->LogBeforeChange(File(u"C:\\before")));
      files.failAppendNumber = failing;
      files.keepBytes = kept;
      EXPECT_FALSE(log->LogBeforeChange(File(u"C:\\failed")));
      EXPECT_FALSE(log->HasPendingEntries());
      ASSERT_TRUE(log->LogBeforeChange(File(u"C:\\after")));

      RecordingReplay replay;
      EXPECT_EQ(log->ProcessNativeLog(ReplayScope::CurrentRun, replay), 1);
      EXPECT_EQ(replay.undone, (std::vector<Text>{u"C:\\after", u"C:\\before"}));
    }
  }
}

// Elements that precede several changes go to the disk in one write: all
// of them before any change is made, or (the write failing part-way) none
// of them, so that no change is made and the files are aligned again.
TEST_F(NativeLogTest, ABatchIsWrittenWholeOrNotAtAll) {
  const std::vector<UndoElement> batch{File(u"C:\\1"), File(u"C:\\2"), File(u"C:\\3")};
  for (int failing = 0; failing <= 4; ++failing) {
    for (size_t kept : {size_t{0}, size_t{3}}) {
      SCOPED_TRACE(::testing::Message() << "append " << failing << " keeps " << kept << " bytes");
      files = MemoryLogFiles{};
      files.folders = {u"C:\\", Text(kFolder)};
      auto log = Process(u"{S}");
      ASSERT_TRUE(log->LogBeforeChange(File(u"C:\\before")));
      const int appendsBefore = files.appends;
      files.failAppendNumber = failing;
      files.keepBytes = kept;
      EXPECT_EQ(log->LogBeforeChanges(batch), failing == 0);
      EXPECT_FALSE(log->HasPendingEntries());
      if (failing == 0) {
        EXPECT_EQ(files.appends - appendsBefore, 4) << "one append per file";
      }
      ASSERT_TRUE(log->LogBeforeChange(File(u"C:\\after")));

      RecordingReplay replay;
      EXPECT_EQ(log->ProcessNativeLog(ReplayScope::CurrentRun, replay), 1);
      const std::vector<Text> written{u"C:\\after", u"C:\\3", u"C:\\2", u"C:\\1", u"C:\\before"};
      const std::vector<Text> refused{u"C:\\after", u"C:\\before"};
      EXPECT_EQ(replay.undone, failing == 0 ? written : refused);
    }
  }
}

// The elements of a batch whose changes will not be made are withdrawn, on
// the disk before the call returns; one that cannot be written still keeps
// the withdrawn element out of this process's rollback.
TEST_F(NativeLogTest, WithdrawingTheEndOfABatch) {
  for (const bool diskFull : {false, true}) {
    SCOPED_TRACE(diskFull ? "the disk is full" : "written");
    files = MemoryLogFiles{};
    files.folders = {u"C:\\", Text(kFolder)};
    auto log = Process(u"{S}");
    ASSERT_TRUE(log->LogBeforeChanges({File(u"C:\\made"), File(u"C:\\not made"), File(u"C:\\nor this")}));
    files.full = diskFull;
    EXPECT_EQ(log->UnlogLastDurably(2), !diskFull);
    if (!diskFull) {
      const std::vector<LogEntry> disk = OnDisk();
      EXPECT_EQ(std::vector<LogEntry>(disk.end() - 2, disk.end()),
                (std::vector<LogEntry>(2, WithdrawMarker{u"{S}.1"})));
    }
    RecordingReplay replay;
    EXPECT_EQ(log->ProcessNativeLog(ReplayScope::CurrentRun, replay), 1);
    EXPECT_EQ(replay.undone, std::vector<Text>{u"C:\\made"});
  }
}

TEST_F(NativeLogTest, UnlogLastVoidsTheLastElementWhereverItIs) {
  auto log = Process(u"{S}");
  ASSERT_TRUE(log->LogBeforeChange(File(u"C:\\kept")));
  ASSERT_TRUE(log->LogBeforeChange(File(u"C:\\written then failed")));
  log->UnlogLast();  // on the disk already: withdrawn by a marker
  ASSERT_TRUE(log->LogUndo(File(u"C:\\pending then failed")));
  log->UnlogLast();  // still in memory: dropped
  ASSERT_TRUE(log->Flush());
  const std::vector<LogEntry> disk = OnDisk();
  EXPECT_EQ(disk.back(), LogEntry(WithdrawMarker{u"{S}.1"}));
  EXPECT_EQ(disk.size(), 4u) << "the dropped element never reached the disk";

  RecordingReplay replay;
  log->ProcessNativeLog(ReplayScope::Everything, replay);
  EXPECT_EQ(replay.undone, std::vector<Text>{u"C:\\kept"});
}

TEST_F(NativeLogTest, NothingIsLoggedWhenLoggingIsSwitchedOff) {
  SetVariable(u"NATIVE_LOGGING", u"false", u"Test");
  auto log = Process(u"{S}");
  EXPECT_TRUE(log->LogBeforeChange(File(u"C:\\a")));
  log->UnlogLast();
  EXPECT_FALSE(log->HasPendingEntries());
  EXPECT_TRUE(files.files.empty());
  EXPECT_TRUE(log->CurrentRunId().empty());
}

// Rollback takes back this run only; an earlier completed installation stays
// for its uninstall.
TEST_F(NativeLogTest, RollbackUndoesOnlyTheCurrentRun) {
  {
    auto first = Process(u"{ONE}");
    ASSERT_TRUE(first->LogBeforeChange(File(u"C:\\App\\one.dll")));
    ASSERT_TRUE(first->CompleteRun().has_value());
  }
  auto second = Process(u"{TWO}");
  ASSERT_TRUE(second->LogBeforeChange(File(u"C:\\App\\two.dll")));
  ASSERT_TRUE(second->LogBeforeChange(File(u"C:\\App\\three.dll")));

  RecordingReplay rollback;
  EXPECT_EQ(second->ProcessNativeLog(ReplayScope::CurrentRun, rollback), 1);
  EXPECT_EQ(rollback.undone, (std::vector<Text>{u"C:\\App\\three.dll", u"C:\\App\\two.dll"}));
  EXPECT_EQ(rollback.maximum, 2048u);
  EXPECT_TRUE(second->CurrentRunId().empty()) << "the rolled-back run is over";

  // Neither a second rollback nor the uninstall takes the rolled-back run back again.
  RecordingReplay again;
  EXPECT_EQ(second->ProcessNativeLog(ReplayScope::CurrentRun, again), 1);
  EXPECT_TRUE(again.undone.empty());
  RecordingReplay uninstall;
  EXPECT_EQ(Process(u"{THREE}")->ProcessNativeLog(ReplayScope::Everything, uninstall), 1);
  EXPECT_EQ(uninstall.undone, std::vector<Text>{u"C:\\App\\one.dll"});
}

// A run that was killed leaves a start without an end. The next process
// finds it and takes it back before it changes anything itself.
TEST_F(NativeLogTest, TheNextRunFindsAndUndoesAnInterruptedRun) {
  {
    auto completed = Process(u"{ONE}");
    ASSERT_TRUE(completed->LogBeforeChange(File(u"C:\\App\\one.dll")));
    ASSERT_TRUE(completed->CompleteRun().has_value());
  }
  {
    auto killed = Process(u"{TWO}");
    ASSERT_TRUE(killed->LogBeforeChange(File(u"C:\\App\\two.dll")));
    ASSERT_TRUE(killed->LogUndo(File(u"C:\\App\\never flushed.dll")));
  }  // the process ends here without completing its run

  auto next = Process(u"{THREE}");
  EXPECT_EQ(next->FindInterruptedRuns(), std::vector<Text>{u"{TWO}.1"});
  RecordingReplay recovery;
  EXPECT_EQ(next->ProcessNativeLog(ReplayScope::InterruptedRuns, recovery), 1);
  EXPECT_EQ(recovery.undone, std::vector<Text>{u"C:\\App\\two.dll"});
  EXPECT_TRUE(next->FindInterruptedRuns().empty());

  ASSERT_TRUE(next->LogBeforeChange(File(u"C:\\App\\three.dll")));
  RecordingReplay uninstall;
  EXPECT_EQ(next->ProcessNativeLog(ReplayScope::Everything, uninstall), 1);
  EXPECT_EQ(uninstall.undone, (std::vector<Text>{u"C:\\App\\three.dll", u"C:\\App\\one.dll"}));
}

TEST_F(NativeLogTest, ACompletedRunHandsBackItsKeptCopies) {
  auto log = Process(u"{S}");
  ASSERT_TRUE(log->LogBeforeChange(MakeUndoElement(RestoreFile{u"C:\\App\\a.dll", u"C:\\App\\a.dll.qvx0"},
                                                   BitnessMode::Win32)));
  ASSERT_TRUE(log->LogBeforeChange(File(u"C:\\App\\b.dll")));
  ASSERT_TRUE(log->LogBeforeChange(MakeUndoElement(RestoreFile{u"C:\\App\\c.dll", u"C:\\App\\c.dll.qvx0"},
                                                   BitnessMode::Win32)));
  log->UnlogLast();  // c.dll was not replaced after all: its copy is not the run's

  const auto kept = log->CompleteRun();
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(*kept, std::vector<Text>{u"C:\\App\\a.dll.qvx0"});
  EXPECT_EQ(OnDisk().back(), LogEntry(RunEndMarker{u"{S}.1", RunEndState::Completed}));

  // The kept copies stay when the end of the run could not be written.
  auto other = Process(u"{T}");
  ASSERT_TRUE(other->LogBeforeChange(MakeUndoElement(RestoreFile{u"C:\\x", u"C:\\x.qvx0"}, BitnessMode::Win32)));
  files.failAppendNumber = 1;
  EXPECT_FALSE(other->CompleteRun().has_value());
  EXPECT_FALSE(other->CurrentRunId().empty());
}

// A log this process started goes when everything in it has been rolled
// back; one that holds a completed installation stays.
TEST_F(NativeLogTest, ALogStartedAndRolledBackInOneProcessIsRemoved) {
  auto log = Process(u"{S}");
  ASSERT_TRUE(log->LogBeforeChange(File(u"C:\\a")));
  RecordingReplay replay;
  ASSERT_EQ(log->ProcessNativeLog(ReplayScope::CurrentRun, replay), 1);
  EXPECT_TRUE(files.files.empty());
  EXPECT_EQ(files.folders.count(Text(kFolder)), 0u);

  ASSERT_TRUE(log->LogBeforeChange(File(u"C:\\b")));
  ASSERT_TRUE(log->CompleteRun().has_value());
  ASSERT_TRUE(log->LogBeforeChange(File(u"C:\\c")));
  ASSERT_EQ(log->ProcessNativeLog(ReplayScope::CurrentRun, replay), 1);
  EXPECT_EQ(FilesOnDisk().size(), 4u) << "the completed installation is still in the log";
}

TEST_F(NativeLogTest, TheLocationFollowsNativeLogging) {
  const Text chosen = u"C:\\Logs\\app";
  files.folders.insert(u"C:\\Logs\\");
  auto log = Process(u"{S}");
  // A base whose files do not all exist is not used.
  SetVariable(u"NATIVE_LOGGING", chosen, u"Test");
  EXPECT_EQ(log->NativeLogBase(), kBase);

  // "Set Variable" accepts a base where none of the four files exists, and
  // creates them; one where only some exist is refused.
  EXPECT_TRUE(log->LogSetUsable(chosen));
  EXPECT_EQ(log->NativeLogBase(), chosen);
  files.files.erase(chosen + u".native.data.log");
  EXPECT_FALSE(log->LogSetUsable(chosen));
  EXPECT_EQ(log->NativeLogBase(), kBase);
  EXPECT_FALSE(log->LogSetUsable(u"nofolder"));
  EXPECT_FALSE(log->LogSetUsable(u"C:\\Missing\\app"));
  EXPECT_EQ(files.files.count(u"C:\\Missing\\app.native.elements.log"), 0u);

  SetVariable(u"NATIVE_LOGGING", u"FALSE", u"Test");
  EXPECT_EQ(log->NativeLogBase(), kBase);
}

// "Set Variable" of NATIVE_LOGGING flushes what the old location collected
// before the new one is in force.
TEST_F(NativeLogTest, PendingElementsGoToTheLocationInForceWhenTheyWereLogged) {
  const Text chosen = u"C:\\Logs\\app";
  files.folders.insert(u"C:\\Logs\\");
  auto log = Process(u"{S}");
  ASSERT_TRUE(log->LogUndo(File(u"C:\\first")));
  ASSERT_TRUE(log->LogSetUsable(chosen));
  ASSERT_TRUE(log->HasPendingEntries());
  log->FlushNativeLog();
  SetVariable(u"NATIVE_LOGGING", chosen, u"Test");
  ASSERT_TRUE(log->LogBeforeChange(File(u"C:\\second")));

  EXPECT_EQ(OnDisk(kBase), (std::vector<LogEntry>{RunStartMarker{u"{S}.1"}, File(u"C:\\first")}));
  EXPECT_EQ(OnDisk(chosen), (std::vector<LogEntry>{RunStartMarker{u"{S}.1"}, File(u"C:\\second")}));
  // The end of the run is marked at both.
  ASSERT_TRUE(log->CompleteRun().has_value());
  EXPECT_EQ(OnDisk(kBase).back(), LogEntry(RunEndMarker{u"{S}.1", RunEndState::Completed}));
  EXPECT_EQ(OnDisk(chosen).back(), LogEntry(RunEndMarker{u"{S}.1", RunEndState::Completed}));
}

// Files a crash left torn and out of step are aligned before the next run
// appends, so the entries before and after the damage read whole.
TEST_F(NativeLogTest, DamagedFilesAreAlignedBeforeTheNextRunAppends) {
  files.folders.insert(Text(kFolder));
  const NativeLogPaths paths = NativeLogPathsOf(kBase);
  files.files[paths.elements] = "Delete File\r\n";
  files.files[paths.data] = "C:\\old\r\nC:\\tor";
  files.files[paths.weight] = "1024\r\n1024\r\n";
  files.files[paths.bitness] = "Win32\r\n";

  auto log = Process(u"{S}");
  ASSERT_TRUE(log->LogBeforeChange(File(u"C:\\new")));
  const std::vector<LogEntry> disk = OnDisk();
  ASSERT_EQ(disk.size(), 4u);
  EXPECT_EQ(disk[0], LogEntry(File(u"C:\\old")));
  EXPECT_TRUE(std::holds_alternative<UnreadableEntry>(disk[1]));
  EXPECT_EQ(disk[2], LogEntry(RunStartMarker{u"{S}.1"}));
  EXPECT_EQ(disk[3], LogEntry(File(u"C:\\new")));
}

}  // namespace
}  // namespace quorvex::testing

// The four files as they are found on a disk: written by the older engine,
// with or without byte-order marks, cut short by a crash at any byte,
// disagreeing in length, garbled; and the runs a replay takes back.
#include <gtest/gtest.h>

#include "native/native_log_runs.h"

namespace quorvex::testing {
namespace {

NativeLogBytes Files(const std::string& elements, const std::string& data, const std::string& weight,
                     const std::string& bitness) {
  return NativeLogBytes{elements, data, weight, bitness};
}

// Three elements, written as the older engine writes them.
NativeLogBytes OlderEnginesLog() {
  return Files("Create Folder\r\nDelete Folder\r\nDelete File\r\nDelete Registry\r\n",
               "\r\n\"C:\\Program Files\\App\"\r\n\"C:\\Program Files\\App\\a.dll\"\r\n"
               "-2147483646|,SOFTWARE\\App,Path,SOFTWARE\\App\r\n",
               "0\r\n1024\r\n1024\r\n1024\r\n", "Win32\r\nWin32\r\nWin32\r\nx64\r\n");
}

TEST(NativeLogReader, ReadsTheOlderEnginesLog) {
  // The first line of the older files is a kind this engine does not undo:
  // it is reported and kept in its place.
  const NativeLogContents contents = ReadNativeLog(OlderEnginesLog());
  ASSERT_EQ(contents.entries.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<UnreadableEntry>(contents.entries[0]));
  EXPECT_EQ(contents.entries[1], LogEntry(UndoElement{DeleteFolder{{u"C:\\Program Files\\App"}}, 1024, BitnessMode::Win32}));
  EXPECT_EQ(contents.entries[2], LogEntry(UndoElement{DeleteFile{u"C:\\Program Files\\App\\a.dll"}, 1024, BitnessMode::Win32}));
  EXPECT_EQ(contents.entries[3],
            LogEntry(UndoElement{DeleteRegistryValue{RegistryRoot::LocalMachine, u"", u"SOFTWARE\\App", u"Path",
                                                     {u"SOFTWARE\\App"}},
                                 1024, BitnessMode::X64}));
  ASSERT_EQ(contents.issues.size(), 1u);
  EXPECT_EQ(contents.issues[0].entry, 1u);

  // An older log has no runs: it is one completed run that only an
  // uninstall takes back.
  const ReplaySelection everything = SelectForReplay(contents, ReplayScope::Everything, u"{S}.1");
  EXPECT_EQ(everything.items.size(), 4u);
  EXPECT_EQ(everything.totalWeight, 3072u);
  EXPECT_TRUE(everything.items[2].runCompleted);
  EXPECT_TRUE(SelectForReplay(contents, ReplayScope::CurrentRun, u"").items.empty());
  EXPECT_TRUE(InterruptedRuns(contents, u"{S}.1").empty());
}

TEST(NativeLogReader, AcceptsByteOrderMarksAndBareLineFeeds) {
  const NativeLogBytes files = Files("\xEF\xBB\xBF" "Delete File\n", "\xEF\xBB\xBF" "C:\\a\n", "1024\r\n", "Win32\n");
  const NativeLogContents contents = ReadNativeLog(files);
  ASSERT_EQ(contents.entries.size(), 1u);
  EXPECT_EQ(contents.entries[0], LogEntry(UndoElement{DeleteFile{u"C:\\a"}, 1024, BitnessMode::Win32}));
  EXPECT_TRUE(contents.issues.empty());
  // An empty log created with or without a byte-order mark.
  EXPECT_TRUE(ReadNativeLog(Files("", "\xEF\xBB\xBF", "", "")).entries.empty());
}

// A crash can cut any file at any byte. Whatever is left reads as a prefix of
// what was written: an entry is there whole or not at all.
TEST(NativeLogReader, AFileCutAtAnyByteLeavesOnlyWholeEntries) {
  const NativeLogBytes whole = OlderEnginesLog();
  const std::vector<LogEntry> written = ReadNativeLog(whole).entries;
  for (int file = 0; file < 4; ++file) {
    const std::string& bytes = *(file == 0 ? whole.elements : file == 1 ? whole.data : file == 2 ? whole.weight : whole.bitness);
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
      NativeLogBytes damaged = whole;
      std::optional<std::string>& target =
          file == 0 ? damaged.elements : file == 1 ? damaged.data : file == 2 ? damaged.weight : damaged.bitness;
      target = bytes.substr(0, cut);
      const NativeLogContents contents = ReadNativeLog(damaged);
      ASSERT_LE(contents.entries.size(), written.size());
      for (size_t i = 0; i < contents.entries.size(); ++i) {
        EXPECT_EQ(contents.entries[i], written[i]) << "file " << file << " cut at " << cut << ", entry " << i;
      }
      if (cut < bytes.size()) {
        EXPECT_FALSE(contents.issues.empty());
      }
    }
  }
}

TEST(NativeLogReader, MissingFilesAndBadTextLeaveNothingToUndo) {
  NativeLogBytes missing = OlderEnginesLog();
  missing.weight.reset();
  const NativeLogContents none = ReadNativeLog(missing);
  EXPECT_TRUE(none.entries.empty());
  EXPECT_FALSE(none.issues.empty());

  // An invalid UTF-8 sequence in a path must not become a different path.
  const NativeLogContents garbled = ReadNativeLog(Files("Delete File\r\n", "C:\\a\xC0\xAF" "b\r\n", "1024\r\n", "Win32\r\n"));
  ASSERT_EQ(garbled.entries.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<UnreadableEntry>(garbled.entries[0]));
  EXPECT_TRUE(SelectForReplay(garbled, ReplayScope::Everything, u"").totalWeight == 0);

  // The writer never puts a carriage return inside a line.
  const NativeLogContents damaged = ReadNativeLog(Files("Delete Folder\r\n", "\"C:\\A\r3\r\n", "1024\r\n", "Win32\r\n"));
  ASSERT_EQ(damaged.entries.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<UnreadableEntry>(damaged.entries[0]));
}

TEST(NativeLogReader, WellFormedUtf8) {
  EXPECT_TRUE(IsWellFormedUtf8("plain \xC3\x9C \xE6\x97\xA5 \xF0\x9F\x98\x80"));
  for (const char* bad : {"\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3", "\xE6\x97"}) {
    EXPECT_FALSE(IsWellFormedUtf8(bad)) << bad;
  }
}

// ---- Runs ------------------------------------------------------------------

LogEntry Element(TextView path) { return UndoElement{DeleteFile{Text(path)}, 1024, BitnessMode::Win32}; }

NativeLogContents Contents(std::vector<LogEntry> entries) { return NativeLogContents{std::move(entries), {}}; }

std::vector<Text> PathsOf(const ReplaySelection& selection) {
  std::vector<Text> paths;
  for (const ReplayItem& item : selection.items) {
    if (const auto* element = std::get_if<UndoElement>(&item.content)) {
      paths.push_back(std::get<DeleteFile>(element->action).path);
    } else {
      paths.push_back(u"?");
    }
  }
  return paths;
}

TEST(NativeLogRuns, EachScopeTakesBackItsRunsOnly) {
  const NativeLogContents contents = Contents({
      Element(u"old"),                                  // the older engine's run
      RunStartMarker{u"A"}, Element(u"a1"), Element(u"a2"), RunEndMarker{u"A", RunEndState::Completed},
      RunStartMarker{u"B"}, Element(u"b1"), RunEndMarker{u"B", RunEndState::RolledBack},
      RunStartMarker{u"C"}, Element(u"c1"), UnreadableEntry{u"?", u"garbled"},  // killed: no end
      RunStartMarker{u"D"}, Element(u"d1"), Element(u"d2"),                     // the current run
  });
  EXPECT_EQ(PathsOf(SelectForReplay(contents, ReplayScope::Everything, u"D")),
            (std::vector<Text>{u"old", u"a1", u"a2", u"c1", u"?", u"d1", u"d2"}));
  EXPECT_EQ(PathsOf(SelectForReplay(contents, ReplayScope::CurrentRun, u"D")), (std::vector<Text>{u"d1", u"d2"}));
  const ReplaySelection interrupted = SelectForReplay(contents, ReplayScope::InterruptedRuns, u"D");
  EXPECT_EQ(PathsOf(interrupted), (std::vector<Text>{u"c1", u"?"}));
  EXPECT_EQ(interrupted.runs, std::vector<Text>{u"C"});
  EXPECT_EQ(interrupted.totalWeight, 1024u);
  EXPECT_EQ(InterruptedRuns(contents, u"D"), std::vector<Text>{u"C"});
  // Seen from a later process, the run D was interrupted too.
  EXPECT_EQ(InterruptedRuns(contents, u"E"), (std::vector<Text>{u"C", u"D"}));

  const ReplaySelection everything = SelectForReplay(contents, ReplayScope::Everything, u"D");
  EXPECT_TRUE(everything.items[1].runCompleted);   // a1
  EXPECT_FALSE(everything.items[3].runCompleted);  // c1
  EXPECT_EQ(SummariseRuns(contents)[2], (RunSummary{u"B", RunState::RolledBack, 1}));
}

TEST(NativeLogRuns, AWithdrawalVoidsTheLastLiveElementOfItsRun) {
  const NativeLogContents contents = Contents({
      RunStartMarker{u"A"}, Element(u"a1"), Element(u"a2"), UnreadableEntry{u"?", u"torn"},
      WithdrawMarker{u"A"},  // the torn entry: a placeholder keeps its place
      WithdrawMarker{u"A"},  // a2
      RunStartMarker{u"B"}, Element(u"b1"),
      WithdrawMarker{u"A"},  // a1, not b1
      WithdrawMarker{u"Z"},  // a run without elements: nothing
  });
  EXPECT_EQ(PathsOf(SelectForReplay(contents, ReplayScope::Everything, u"")), std::vector<Text>{u"b1"});
}

}  // namespace
}  // namespace quorvex::testing

// "Create Folder" and "Delete Files" on the real file system of the Wine
// prefix, the "Delete Folder" element and its undo, and the answers to a
// failing step.
#include <gtest/gtest.h>

#include <windows.h>

#include "executor_machine_support.h"
#include "tests/support/temporary_folder.h"

namespace quorvex::testing {
namespace {

// Three levels are missing below the scratch folder, so one DeleteFolder element lists C, then B,
// then A, deepest first. The weight is 3 × 1024, one 1024 per listed folder, while progress
// reports 1024 units once for the action. The field ends in a backslash, and that form is kept in
// the log line.
TEST(CreateFolderExecutor, CreatesMissingParentsAndUndoRemovesOnlyThose) {
  const test_support::TemporaryFolder scratch(L"QuorvexCreateFolder");
  const Text deepest = scratch.PathText() + u"A\\B\\C";
  MachineHost host;
  ASSERT_TRUE(host.Run(u"Create Folder", {deepest + u"\\"}));
  EXPECT_TRUE(Exists(deepest));
  ASSERT_EQ(host.undo.size(), 1u);
  EXPECT_EQ(host.undo[0].action,
            UndoAction(DeleteFolder{{deepest, scratch.PathText() + u"A\\B", scratch.PathText() + u"A"}}));
  EXPECT_EQ(host.undo[0].weight, 3u * 1024);
  EXPECT_EQ(host.progress.at(0).units, 1024u);
  EXPECT_TRUE(host.Logged(u"        < " + deepest + u"\\ >"));

  // An existing folder logs nothing.
  MachineHost again;
  // This runs on the folder the first host just made, so nothing is missing and no undo element is
  // recorded.
  ASSERT_TRUE(again.Run(u"Create Folder", {deepest}));
  EXPECT_TRUE(again.undo.empty());

  // One element gives one outcome. The undo log line is indented two spaces deeper than the
  // action's lines and names the outermost removed folder.
  EXPECT_EQ(host.UndoAll(), std::vector<UndoOutcome>{UndoOutcome::Done});
  EXPECT_FALSE(Exists(scratch.PathText() + u"A"));
  EXPECT_TRUE(host.Logged(u"          < " + scratch.PathText() + u"A >"));
}

// Undo removes only the folders it created: B goes, but A now holds a file written after the run,
// so A and the file stay.
TEST(CreateFolderExecutor, UndoKeepsAFolderThatHoldsAUsersFile) {
  const test_support::TemporaryFolder scratch(L"QuorvexCreateFolderKept");
  MachineHost host;
  ASSERT_TRUE(host.Run(u"Create Folder", {scratch.PathText() + u"A\\B"}));
  WriteFileBytes(scratch.PathText() + u"A\\user.txt", "mine");
  EXPECT_EQ(host.UndoAll(), std::vector<UndoOutcome>{UndoOutcome::Done});
  EXPECT_FALSE(Exists(scratch.PathText() + u"A\\B"));
  EXPECT_EQ(ReadFileBytes(scratch.PathText() + u"A\\user.txt"), "mine");
}

// A file where the folder should be makes the step fail until it is gone.
TEST(CreateFolderExecutor, ErrorAnswersRetryContinueAndAbort) {
  const test_support::TemporaryFolder scratch(L"QuorvexCreateFolderErrors");
  const Text folder = scratch.PathText() + u"Blocked";
  // The blocker is a file at the very path the folder should take, so creating the folder fails
  // while it exists.
  const Text blocker = folder;
  struct Case {
    const char* name;
    std::vector<ErrorAnswer> answers;
    bool clearOnRetry;
    bool result;
    bool created;
  };
  const Case cases[] = {
      {"retry after the cause is gone", {ErrorAnswer::Retry}, true, true, true},
      {"retry, then continue", {ErrorAnswer::Retry, ErrorAnswer::Continue}, false, true, false},
      {"abort", {ErrorAnswer::Abort}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This clears the folder a previous case may have created, so the blocker file can be written
    // at that path.
    RemoveDirectoryW(Wide(folder));
    WriteFileBytes(blocker, "in the way");
    MachineHost host;
    std::vector<ScriptedError> scripted;
    for (ErrorAnswer answer : c.answers) {
      // `clear` is fixed when each answer is pushed, so only a Retry in a case with clearOnRetry
      // deletes the blocker. Retry then Continue therefore fails twice: two prompts, nothing
      // created, result true.
      scripted.push_back(ScriptedError{answer, [&, clear = c.clearOnRetry && answer == ErrorAnswer::Retry] {
                                         if (clear) DeleteFileW(Wide(blocker));
                                       }});
    }
    host.ScriptErrors(scripted);
    EXPECT_EQ(host.Run(u"Create Folder", {folder}), c.result);
    EXPECT_EQ(host.errorPrompts.size(), c.answers.size());
    // The prompt's message carries the path after two carriage returns.
    EXPECT_NE(host.errorPrompts.at(0).message.find(u"\r\r" + folder), Text::npos);
    const DWORD attributes = GetFileAttributesW(Wide(folder));
    EXPECT_EQ(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY), c.created);
    // After Continue nothing stays logged; after Abort the element stays for the rollback.
    EXPECT_EQ(host.undo.size(), c.created || !c.result ? 1u : 0u);
    EXPECT_EQ(host.Logged(u"        </Create Folder>"), c.result);
    // This removes the file that the Continue and Abort cases leave in place.
    DeleteFileW(Wide(blocker));
  }
}

TEST(CreateFolderExecutor, ACancelledProgressEndsTheActionBeforeAnyChange) {
  const test_support::TemporaryFolder scratch(L"QuorvexCreateFolderCancel");
  MachineHost host;
  // A progress call that reports a stop makes Run return false with no folder and no undo element,
  // so the check comes before the folder is made.
  host.StopAtProgressCall(1);
  EXPECT_FALSE(host.Run(u"Create Folder", {scratch.PathText() + u"New"}));
  EXPECT_FALSE(Exists(scratch.PathText() + u"New"));
  EXPECT_TRUE(host.undo.empty());
}

TEST(DeleteFilesExecutor, DeletesTheMatchingFilesOfTheFolderOnly) {
  const test_support::TemporaryFolder scratch(L"QuorvexDeleteFiles");
  CreateDirectoryW(Wide(scratch.PathText() + u"sub"), nullptr);
  WriteFileBytes(scratch.PathText() + u"a.tmp", "1");
  WriteFileBytes(scratch.PathText() + u"b.tmp", "2");
  WriteFileBytes(scratch.PathText() + u"keep.txt", "3");
  WriteFileBytes(scratch.PathText() + u"sub\\c.tmp", "4");
  // The read-only flag does not keep b.tmp from being deleted.
  SetFileAttributesW(Wide(scratch.PathText() + u"b.tmp"), FILE_ATTRIBUTE_READONLY);
  MachineHost host;
  // The fields are the folder, then the pattern; only files directly in that folder match, so
  // sub\c.tmp is left alone.
  ASSERT_TRUE(host.Run(u"Delete Files", {scratch.PathText(), u"*.tmp"}));
  EXPECT_FALSE(Exists(scratch.PathText() + u"a.tmp"));
  EXPECT_FALSE(Exists(scratch.PathText() + u"b.tmp"));
  EXPECT_TRUE(Exists(scratch.PathText() + u"keep.txt"));
  EXPECT_TRUE(Exists(scratch.PathText() + u"sub\\c.tmp"));
  // Deleted files get no undo element, and progress counts 102400 units for the action.
  EXPECT_TRUE(host.undo.empty());
  EXPECT_EQ(host.progress.at(0).units, 102400u);
  EXPECT_TRUE(host.Logged(u"        < " + scratch.PathText() + u"*.tmp >"));
}

}  // namespace
}  // namespace quorvex::testing

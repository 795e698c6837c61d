// "Install Assembly" on a machine without an assembly cache (the Wine
// prefix has no runtime): the failure goes through the retry loop and the
// error processor with the system's message, the action never completes as
// if the assembly were there, and no undo element stays behind. Outside the
// cache the assembly is copied like any payload file.
#include <gtest/gtest.h>

#include <windows.h>

#include "engine/variables.h"
#include "executor_machine_support.h"
#include "native/payload_files.h"
#include "tests/support/temporary_folder.h"

namespace quorvex::testing {
namespace {

// A payload table served from a fixed flat list. Here that list is the header "ASM1" and
// "NEWHEADER", then one file: its path under the source folder and, as its second value, the
// assembly name.
class TestFileTable : public PayloadFileTable {
 public:
  explicit TestFileTable(std::vector<Text> entries) : entries_(std::move(entries)) {}
  const std::vector<Text>& Entries() const override { return entries_; }

 private:
  std::vector<Text> entries_;
};

// SetUp writes a file that is not a real assembly, so installing it into a cache cannot succeed.
// Prepare must run on each new host before Run, so that host finds the source folder, the cache
// folder and the table.
class AssemblyExecutor : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryW(Wide(source_.PathText() + u"lib"), nullptr);
    WriteFileBytes(source_.PathText() + u"lib\\Quorvex.Test.dll", "not really an assembly");
    SetVariable(u"PRODUCTCODE", u"{0D15A7C4-0000-4000-8000-0000000A55E3}", u"Test");
  }
  void Prepare(MachineHost& host) {
    host.SetSourceFolder(source_.PathText());
    host.SetRevisionCacheFolder(target_.PathText());
    host.Engine().services.Provide<PayloadFileTable>(&table_);
  }
  // The action's block is the table header, the target folder (target_\bin) and "TRUE" or "FALSE"
  // for installing into the assembly cache.
  std::vector<Text> Block(TextView intoCache) const { return {u"ASM1", target_.PathText() + u"bin", Text(intoCache)}; }

  test_support::TemporaryFolder source_{L"QuorvexAssemblySource"};
  test_support::TemporaryFolder target_{L"QuorvexAssemblyTarget"};
  TestFileTable table_{{u"ASM1", u"NEWHEADER", u"lib\\Quorvex.Test.dll", u"Quorvex.Test,Version=1.0.0.0"}};
};

TEST_F(AssemblyExecutor, WithoutAnAssemblyCacheTheFailureIsReported) {
  struct Case {
    ErrorAnswer answer;
    bool goesOn;
  };
  // Each answer gets a fresh host, so prompts and undo elements from one case cannot leak into the
  // next. Continue lets Run return true; Abort makes it return false.
  for (const Case& c : {Case{ErrorAnswer::Continue, true}, Case{ErrorAnswer::Abort, false}}) {
    MachineHost host;
    Prepare(host);
    host.ScriptErrors({ScriptedError{c.answer, {}}});
    EXPECT_EQ(host.Run(u"Install Assembly", Block(u"TRUE")), c.goesOn);
    ASSERT_EQ(host.errorPrompts.size(), 1u);
    EXPECT_NE(host.errorPrompts[0].code, 0u);
    // The prompt carries the system's message, then a blank line ("\r\r"), then the source path of
    // the failed file.
    EXPECT_NE(host.errorPrompts[0].message.find(u"\r\r" + source_.PathText() + u"lib\\Quorvex.Test.dll"), Text::npos)
        << TextToUtf8(host.errorPrompts[0].message);
    EXPECT_TRUE(host.undo.empty()) << "no element for an assembly that is not there";
    EXPECT_FALSE(host.Logged(u"        < GAC: Quorvex.Test.dll >"));
  }
}

TEST_F(AssemblyExecutor, OutsideTheCacheTheAssemblyIsCopied) {
  MachineHost host;
  Prepare(host);
  ASSERT_TRUE(host.Run(u"Install Assembly", Block(u"FALSE")));
  EXPECT_EQ(ReadFileBytes(target_.PathText() + u"bin\\Quorvex.Test.dll"), "not really an assembly");
  // Rolling back the plain copy deletes the copied file, so every undo element must report Done.
  for (const UndoOutcome outcome : host.UndoAll()) EXPECT_EQ(outcome, UndoOutcome::Done);
  EXPECT_FALSE(Exists(target_.PathText() + u"bin\\Quorvex.Test.dll"));
}

TEST_F(AssemblyExecutor, RemovingWithoutAnAssemblyCacheAsksTheErrorProcessor) {
  MachineHost host;
  host.ScriptErrors({ScriptedError{ErrorAnswer::Continue, {}}});
  // Removing the assembly is undone here as if the run had completed (true). Without an assembly
  // cache the step reports Failed after one prompt that names the assembly.
  EXPECT_EQ(UndoOnMachine(host, MakeUndoElement(RemoveAssembly{u"Quorvex.Test,Version=1.0.0.0"}, BitnessMode::X64), true)
                .outcome,
            UndoOutcome::Failed);
  ASSERT_EQ(host.errorPrompts.size(), 1u);
  EXPECT_NE(host.errorPrompts[0].message.find(u"\r\rQuorvex.Test,Version=1.0.0.0"), Text::npos);
}

}  // namespace
}  // namespace quorvex::testing

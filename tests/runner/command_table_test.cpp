#include <gtest/gtest.h>

#include <vector>

#include "engine/command_table.h"

namespace quorvex {
namespace {

// Every command name the runner recognises, in the documented test order
// ("Else If" is tested with "End" and "Else", ahead of the conditions).
const std::vector<TextView> kDocumentedOrder = {
    u"Web Media Block", u"Return from Include Script", u"GoTo Label", u"Create Group", u"Create User",
    u"Delete User", u"Delete Group", u"Create Media Center", u"Delete Media Center", u"Create Games Explorer",
    u"Delete Games Explorer", u"Create Share", u"Set Access Control", u"Delete Share", u"Check Process",
    u"Check Computer", u"System Restore", u"Terminate Process", u"Check Service", u"Delete Registry",
    u"Is File Locked", u"Is MSI Setup Installed", u"Is Native Setup Installed", u"Write Registry",
    u"Create File Type", u"Advertised File Type", u"Terminate Program", u"Create Folder", u"Create Shortcut",
    u"Advertised Shortcut", u"Copy/Move Local Files", u"Delete Files", u"Edit INI File", u"Edit XML File",
    u"Set Environment", u"Delete Scheduled Task", u"Schedule Task", u"Install Files", u"Install Assembly",
    u"Control Service", u"Configure Service", u"Configure Service Failure", u"Install Service",
    u"Accelerate Windows Installer", u"Restart Applications", u"Create ODBC DSN", u"Install ODBC Driver",
    u"Generate Native Images", u"Run .NET Installer Class", u"Register Assembly", u"Set 64 Bit Mode",
    u"Transform Instance", u"Save Feature Selections", u"Load Feature Selections", u"Apply Changes",
    u"Apply Patch", u"Comment", u"Ignore", u"Get Environment", u"Get IIS Site List", u"Get IIS Site Index",
    u"Get IIS Property", u"Set IIS Property", u"Get File Version", u"Get Temporary File", u"Set Variable",
    u"Localization Variable", u"Does File/Folder Exist", u"Run Program As", u"Run Program",
    u"Extract 7Zip Archive", u"Compress 7Zip Archive", u"Delete 7Zip Archive", u"Test 7Zip Archive",
    u"List 7Zip Archive", u"Run Light Mode Setup", u"Convert Path", u"Convert Case", u"Replace String",
    u"Check Disk Space", u"Delete Files Recursive", u"Find All Files", u"Extract Path", u"Get INI File Settings",
    u"Get XML File Settings", u"Evaluate XPath Query", u"Create IIS Site", u"Create Virtual Folder",
    u"Delete IIS Site", u"Delete Virtual Folder", u"Control IIS Site", u"Remote Run Program",
    u"Find All Computers", u"Find All Registry", u"Read Registry", u"Check Registry", u"Get OS or SP Level",
    u"Get System Settings", u"Check File Version", u"Parse String", u"Read from Text File", u"Write to Text File",
    u"Mathematics", u"Get Folder Location", u"End", u"Else", u"Else If", u"Get Component Space",
    u"Get Component State", u"IIS Anonymous User", u"Set Component State", u"Set Component Space",
    u"Set Component Choice", u"Set Component Visibility", u"Delete Component", u"Define Component", u"If",
    u"While", u"Until", u"Wend", u"Repeat", u"For Each", u"Next", u"Break", u"Continue", u"Wizard Loop",
    u"Evaluate Expression", u"Register Library", u"System Tray", u"MessageBox", u"MessageBalloon",
    u"Terminate Install", u"Remove Assemblies", u"Terminate with Exit Code", u"Reboot Computer",
    u"Reboot and Resume", u"Reboot and Login", u"Display Dialog", u"Hide Dialog",
};

TEST(CommandTable, HoldsEveryDocumentedNameInOrder) {
  const CommandTable table = StandardCommandTable();
  ASSERT_EQ(table.size(), kDocumentedOrder.size());
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].name, kDocumentedOrder[i]) << i;
}

TEST(CommandTable, MatchesExactNamesOnly) {
  const CommandTable table = StandardCommandTable();
  ASSERT_NE(FindCommand(table, u"Set Variable"), nullptr);
  EXPECT_EQ(FindCommand(table, u"set variable"), nullptr);
  EXPECT_EQ(FindCommand(table, u"Set Variable "), nullptr);
  for (const TextView notCommand : {u"Label", u"Code Folding Region", u"Compiler Variable End"}) {
    EXPECT_EQ(FindCommand(table, notCommand), nullptr) << TextToUtf8(notCommand);
  }
}

TEST(CommandTable, ControlFlowRowsNameTheirStep) {
  const CommandTable table = StandardCommandTable();
  const std::pair<TextView, ControlFlow> expected[] = {
      {u"If", ControlFlow::If},           {u"Else If", ControlFlow::ElseIf},
      {u"Else", ControlFlow::Else},       {u"End", ControlFlow::End},
      {u"While", ControlFlow::While},     {u"Wend", ControlFlow::Wend},
      {u"Repeat", ControlFlow::Repeat},   {u"Until", ControlFlow::Until},
      {u"For Each", ControlFlow::ForEach}, {u"Next", ControlFlow::Next},
      {u"Break", ControlFlow::Break},     {u"Continue", ControlFlow::Continue},
      {u"GoTo Label", ControlFlow::GoToLabel},
      {u"Return from Include Script", ControlFlow::ReturnFromInclude},
      {u"Evaluate Expression", ControlFlow::EvaluateExpression},
      {u"Terminate Install", ControlFlow::TerminateInstall},
      {u"Terminate with Exit Code", ControlFlow::TerminateWithExitCode},
  };
  for (const auto& [name, flow] : expected) {
    const CommandRow* row = FindCommand(table, name);
    ASSERT_NE(row, nullptr) << TextToUtf8(name);
    EXPECT_EQ(row->flow, flow) << TextToUtf8(name);
  }
}

TEST(CommandTable, BuiltCommandsReachTheirHandlers) {
  const CommandTable table = StandardCommandTable();
  std::vector<TextView> built = {u"Set Variable", u"Localization Variable", u"Get Environment",
                                 u"Get Temporary File", u"Parse String", u"Replace String", u"Convert Case",
                                 u"Extract Path", u"Convert Path", u"Mathematics", u"Set 64 Bit Mode",
                                 u"Read Registry", u"Check Registry", u"Find All Registry", u"Delete Registry"};
#if defined(_WIN32)
  // Commands that work on the machine's files and archives have handlers in
  // the Windows engine only.
  built.insert(built.end(), {u"Does File/Folder Exist", u"Is File Locked", u"Get File Version",
                             u"Check File Version", u"Check Disk Space", u"Find All Files",
                             u"Delete Files Recursive", u"Extract 7Zip Archive", u"Compress 7Zip Archive",
                             u"Delete 7Zip Archive", u"Test 7Zip Archive", u"List 7Zip Archive"});
#endif
  for (const TextView name : built) {
    const CommandRow* row = FindCommand(table, name);
    ASSERT_NE(row, nullptr) << TextToUtf8(name);
    EXPECT_NE(row->handler, nullptr) << TextToUtf8(name);
  }
}

}  // namespace
}  // namespace quorvex

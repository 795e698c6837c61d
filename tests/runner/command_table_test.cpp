// The dispatch table's invariants, and every built command run once through
// the runner's dispatch with its effect observed: a row bound to another
// command's handler, or a built row nobody tried, fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "bootstrap/command_table.h"
#include "commands/command_services.h"
#include "commands/registry_access.h"
#include "components/component_model.h"
#include "components/component_steps.h"
#include "components/selection_file.h"
#include "engine/compile_check.h"
#include "engine/engine_program_image.h"
#include "engine/variables.h"
#include "msi/installer_property_lists.h"
#include "native/action_plan.h"
#include "native/native_apply_services.h"
#include "runner_test_support.h"
#include "wizard/message_commands.h"
#include "wizard/wizard_navigation.h"

#if defined(_WIN32)
#include <windows.h>

#include "commands/registry_access_windows.h"
#include "commands/restart_commands.h"
#include "engine/windows/resume_entries.h"
#include "commands/windows_command_system.h"
#include "components/component_system_windows.h"
#include "media/archive_library_folder.h"
#include "platform/wide_text.h"
#include "tests/support/registry_test_key.h"
#include "tests/support/temporary_folder.h"
#else
#include "tests/commands/fake_command_system.h"
#include "tests/components/memory_component_system.h"
#endif

namespace quorvex::testing {
namespace {

// Each name is inserted into a set. A second insert of the same name returns false, and the
// failure names the duplicate.
TEST(CommandTable, NamesAreUnique) {
  std::set<Text> names;
  for (const CommandRow& row : StandardCommandTable()) {
    EXPECT_TRUE(names.emplace(row.name).second) << TextToUtf8(row.name);
  }
}

// Every command name the compile check relies on must resolve to a row, so the check never refers
// to a command the runner cannot find.
TEST(CommandTable, EveryNameTheCompileCheckUsesHasARow) {
  for (const TextView name : CompileCheckCommandNames()) {
    EXPECT_NE(FindCommand(StandardCommandTable(), name), nullptr) << TextToUtf8(name);
  }
}

// Lookup is exact: a change of case or a trailing blank makes a name unknown.
TEST(CommandTable, MatchesExactNamesOnly) {
  const CommandTable table = StandardCommandTable();
  ASSERT_NE(FindCommand(table, u"Set Variable"), nullptr);
  EXPECT_EQ(FindCommand(table, u"set variable"), nullptr);
  EXPECT_EQ(FindCommand(table, u"Set Variable "), nullptr);
}

// The rows' facts that the runner and the compile check act on.
TEST(CommandTable, RowsCarryTheirKindBlockRoleAndResults) {
  const CommandTable table = StandardCommandTable();
  // A missing row is reported and replaced by a default row, so the checks below fail instead of
  // reading through a null pointer.
  auto row = [&](TextView name) {
    const CommandRow* found = FindCommand(table, name);
    EXPECT_NE(found, nullptr) << TextToUtf8(name);
    return found != nullptr ? *found : CommandRow{};
  };
  for (const TextView action : {u"Install Files", u"Write Registry", u"Create Shortcut", u"Install ODBC Driver"}) {
    EXPECT_EQ(row(action).kind, CommandKind::RecordedAction) << TextToUtf8(action);
  }
  EXPECT_EQ(row(u"If").block, BlockRole::If);
  EXPECT_EQ(row(u"Wizard Loop").block, BlockRole::WizardLoop);
  EXPECT_EQ(row(u"Label").block, BlockRole::Label);
  EXPECT_TRUE(row(u"Ignore").passedOver);
  EXPECT_FALSE(row(u"Comment").passedOver);
  // "Read from Text File" must write its result into parameter 2 and may also write parameter 3.
  EXPECT_EQ(row(u"Read from Text File").results[0].number, 2);
  EXPECT_EQ(row(u"Read from Text File").results[0].rule, ResultRule::Required);
  EXPECT_EQ(row(u"Read from Text File").results[1].number, 3);
  EXPECT_EQ(row(u"Read from Text File").results[1].rule, ResultRule::Optional);
  EXPECT_EQ(row(u"Mathematics").results[0].rule, ResultRule::Conditional);
  // These rows count as built even though they carry no handler, so IsBuilt does not depend on a
  // handler alone.
  for (const TextView note : {u"Comment", u"Ignore", u"Label", u"Code Folding Region", u"Compiler Variable End"}) {
    EXPECT_TRUE(row(note).IsBuilt()) << TextToUtf8(note);
    EXPECT_EQ(row(note).handler, nullptr) << TextToUtf8(note);
  }
}

// ---- Every built command through the dispatch ----------------------------

// An in-memory registry for the portable build: one key with one string
// value, and the deletions it was asked for.
class MemoryRegistry final : public RegistryAccess {
 public:
  // The machine key is seen in the 64-bit view only, as on 64-bit Windows.
  RegistryRead ReadValue(EngineState& engine, const RegistryKeyPath& path, TextView valueName) override {
    const bool machine = path.root == RegistryRoot::LocalMachine;
    // A path other than kKey is unknown. The machine key is hidden when the engine's view is
    // 32-bit, so ReadValue reports NoKey there.
    if (path.key != kKey || (machine && engine.bitnessView.mode == BitnessMode::Win32)) {
      return RegistryRead{RegistryReadStatus::NoKey, 0, {}};
    }
    // Once DeleteValue has run, the value reads as missing. "Delete Registry" is verified through
    // this.
    if (valueName != u"Name" || deleted) return RegistryRead{RegistryReadStatus::NoValue, 0, {}};
    // The text is stored as UTF-16 low byte first and ends with a two-byte terminator, the raw
    // form of a registry string. Root LocalMachine gives Ada64, any other root gives Ada.
    std::vector<uint8_t> data;
    for (const char16_t unit : Text(machine ? u"Ada64" : u"Ada")) {
      data.push_back(static_cast<uint8_t>(unit));
      data.push_back(static_cast<uint8_t>(unit >> 8));
    }
    data.insert(data.end(), {0, 0});
    return RegistryRead{RegistryReadStatus::Read, 1, data};
  }
  // Sub-key listing gives "Child" and value listing gives "Name". Any other key gives nullopt.
  std::optional<std::vector<Text>> ListNames(EngineState&, const RegistryKeyPath& path, bool subKeys) override {
    if (path.key != kKey) return std::nullopt;
    return subKeys ? std::vector<Text>{u"Child"} : std::vector<Text>{u"Name"};
  }
  // Key deletion is accepted and ignored; no case depends on it.
  void DeleteKey(EngineState&, const RegistryKeyPath&, bool) override {}
  void DeleteValue(EngineState&, const RegistryKeyPath& path, TextView valueName, bool) override {
    if (path.key == kKey && valueName == u"Name") deleted = true;
  }

  // Both roots share this path, and the root alone decides which value is read.
  static constexpr TextView kKey = u"Software\\QuorvexDispatch";
  bool deleted = false;
};

// One built command: the lines to run (its own line and any that set up or
// read back its effect) and the variables that show what it did. Where no
// command reads the effect back, observe reports it from the process-wide
// objects after the run, under names of its own among the expected ones.
// For an installation command, the action plan it leaves (four lines per
// record) or the installer properties it passes.
struct DispatchCase {
  // The table row under test, matched exactly against the row names.
  TextView command;
  // The lines run in order. RunCase puts one blank Set Variable in front of them for each expected
  // name.
  std::vector<Line> lines;
  std::map<Text, Text> expected;
  // Extra observations merged after the variables are read. A name here overrides a variable read
  // under the same name.
  std::function<std::map<Text, Text>()> observe = {};
  // The action plan the run must leave: four lines per record, empty when nothing is recorded.
  std::vector<Text> plan = {};
  std::vector<Text> installerProperties = {};
  // Message, balloon and tray cases run without the silent switch so that they reach the display.
  bool interactive = false;  // run without the silent switch
};

// Answers every message box with Yes and keeps what it was asked to show.
class AnsweringDisplay final : public MessageDisplay {
 public:
  // Every box answers Yes, so "MessageBox" stores YES in its result variable.
  MessageResult ShowMessage(const MessageRequest&) override { return MessageResult::Yes; }
  void ShowBalloon(const BalloonRequest& request) override { balloonText = request.text; }
  void ApplyTray(const TrayRequest& request, bool) override { trayShown = request.showIcon; }
  bool MinimisedToTray() const override { return false; }
  Text balloonText;
  bool trayShown = false;
};

// An installation command recorded for "Apply Changes" by the native engine:
// it is line 2, behind the two settings that select delayed native mode.
DispatchCase Recorded(TextView command, std::vector<Text> parameters, TextView block) {
  parameters.resize(16);  // every parameter the command reads is written
  // The plan record holds the command, its line index "2" (behind the two settings), the parameter
  // block the recording writes, and "Win32". For example, "Write Registry" gives the block
  // "FALSE,1,Software\Qvx,Name,Ada,STRING".
  return DispatchCase{.command = command,
                      .lines = {{u"Set Variable", {u"NATIVE_ENGINE", u"TRUE"}},
                                {u"Set Variable", {u"DELAYUNTIL_APPLYCHANGES", u"TRUE"}},
                                {Text(command), std::move(parameters)}},
                      .expected = {},
                      .plan = {Text(command), u"2", Text(block), u"Win32"}};
}

// "Copy/Move Local Files" weighs the files it will copy when it is recorded.
class NoFileSizes final : public RecordingFileSizes {
 public:
  // Every size is zero, so recording a copy needs no files on disk.
  uint64_t MatchingFilesSize(EngineState&, TextView, TextView, bool) override { return 0; }
};

// The native apply thread as "Apply Changes" sees it: nothing was recorded,
// so every run completes at once.
class IdleNativeApply final : public NativeApply {
 public:
  // Every query succeeds and Run returns a default outcome, so "Apply Changes" ends with RESULT
  // COMPLETE.
  bool LocateSources() override { return true; }
  bool RunImmediately(const ActionRecord&) override { return true; }
  bool RollbackEnabled() override { return false; }
  void Rollback() override {}
  NativeRunOutcome Run(NativeRun) override { return {}; }
  bool RebootNeeded() override { return false; }
  void CompleteInstallation() override {}
  void RemoveNativeLog(TextView, bool) override {}
};

// Items are joined with "|" between them: {"A","B"} gives "A|B" and an empty list gives "".
Text JoinedList(const std::vector<Text>& items) {
  Text joined;
  for (const Text& item : items) joined += (joined.empty() ? u"" : u"|") + item;
  return joined;
}

class Dispatch : public ::testing::Test {
 protected:
  // On Windows the commands work on a scratch folder, the real registry under test keys, and the
  // real component system. Elsewhere fakes stand in: one environment entry, one existing folder
  // with its short name, the memory registry and memory components. Both builds write a selection
  // file with A switched on as load.dat.
  void SetUp() override {
#if defined(_WIN32)
    // The trailing backslash lets file names be appended directly.
    folder_ = FromWide(scratch_.Path()) + u"\\";
    // Files the commands read, written here: "Write to Text File" keeps its
    // file open until the run ends.
    WriteFile(u"note.txt", "x");
    WriteFile(u"settings.ini", "[Main]\r\nName=Ada\r\n");
    WriteFile(u"doc.xml", "<a><b>Ada</b></a>");
    WriteFile(u"gone.old", "x");
    // "Get Environment" must read back 42.
    SetEnvironmentVariableW(L"QVX_DISPATCH", L"42");
    PrepareArchiveLibraryFolder();
    system_ = &WindowsCommandSystem();
    selections_ = folder_;
    componentSystem_ = &WindowsComponentSystem();
    registry_ = &WindowsRegistryAccess();
    // The user key holds Name=Ada and a Child sub-key. The machine key, written through the 64-bit
    // view, holds Ada64, so the value read shows which view "Set 64 Bit Mode" selected.
    EXPECT_TRUE(test_support::SetRegistryString(HKEY_CURRENT_USER, userKey_.Path(), L"Name", L"Ada"));
    EXPECT_TRUE(test_support::CreateRegistryKey(HKEY_CURRENT_USER, userKey_.Below(L"Child")));
    EXPECT_TRUE(test_support::SetRegistryString(HKEY_LOCAL_MACHINE, machineKey_.Path(), L"Name", L"Ada64", REG_SZ,
                                                KEY_WOW64_64KEY));
#else
    fakeSystem_.environment = {{u"QVX_DISPATCH", u"42"}};
    fakeSystem_.existing = {u"C:\\Program Files"};
    // Gives "Convert Path" a short form to return for the one existing folder.
    fakeSystem_.shortNames[u"C:\\PROGRAM FILES"] = u"C:\\PROGRA~1";
    system_ = &fakeSystem_;
    registry_ = &memoryRegistry_;
    selections_ = u"C:\\Selections\\";
    componentSystem_ = &memoryComponents_;
#endif
    SelectionFile loadable;
    loadable.names = {u"A"};
    loadable.states = {u"TRUE"};
    componentSystem_->WriteFile(selections_ + u"load.dat", ComposeSelectionFile(loadable));
  }

  // Resets the process-wide stores, namely variables, component model, action plan and installer
  // properties, so no case leaks into another test.
  void TearDown() override {
    ClearAll();
    Components() = ComponentModel{};
    ActionPlan().Clear();
    InstallerPropertyLists().Clear();
  }

  std::vector<DispatchCase> Cases() const {
    // Root "1" reads the user key holding Ada and root "2" the machine key holding Ada64, which is
    // how "Set 64 Bit Mode" shows its effect.
    const Text key(MemoryRegistry::kKey);
    // Each case either reads its own result variable or is read back by a later command: Get
    // Component State after Define Component, Check Registry after Delete Registry. The silent
    // dialog cases answer NEXT or NOTMODAL.
    std::vector<DispatchCase> cases = {
        {u"Set Variable", {{u"Set Variable", {u"OUT", u"one"}}}, {{u"OUT", u"one"}}},
        {u"Localization Variable", {{u"Localization Variable", {u"OUT", u"two"}}}, {{u"OUT", u"two"}}},
        {u"Parse String",
         {{u"Parse String", {u"a=b", u"=", u"LEFT", u"RIGHT", u"0", u"FALSE", u"FALSE"}}},
         {{u"LEFT", u"a"}, {u"RIGHT", u"b"}}},
        {u"Replace String",
         {{u"Set Variable", {u"T", u"a-b-c"}}, {u"Replace String", {u"T", u"-", u"+", u"FALSE", u"TRUE"}}},
         {{u"T", u"a+b+c"}}},
        {u"Convert Case", {{u"Set Variable", {u"T", u"MiXeD"}}, {u"Convert Case", {u"T", u"TRUE"}}}, {{u"T", u"MIXED"}}},
        {u"Extract Path",
         {{u"Set Variable", {u"F", u"C:\\Folder\\Name.txt"}}, {u"Extract Path", {u"F", u"3"}}},
         {{u"F", u"C:\\Folder\\"}}},
        {u"Mathematics", {{u"Mathematics", {u"20", u"22", u"0", u"SUM"}}}, {{u"SUM", u"42"}}},
        {u"Set 64 Bit Mode",
         {{u"Set 64 Bit Mode", {u"FALSE", u"FALSE", u"TRUE"}}, {u"Read Registry", {u"SEEN", u"2", key, u"Name"}}},
         {{u"SEEN", u"Ada64"}}},
        {u"Read Registry", {{u"Read Registry", {u"VALUE", u"1", key, u"Name"}}}, {{u"VALUE", u"Ada"}}},
        {u"Check Registry", {{u"Check Registry", {u"FOUND", u"1", key, u"Missing"}}}, {{u"FOUND", u"NO$VALUE"}}},
        {u"Find All Registry", {{u"Find All Registry", {u"KEYS", u"1", key, u"TRUE"}}}, {{u"KEYS", u"Child"}}},
        {u"Delete Registry",
         {{u"Delete Registry", {u"1", key, u"Name", u"FALSE"}}, {u"Check Registry", {u"FOUND", u"1", key, u"Name"}}},
         {{u"FOUND", u"NO$VALUE"}}},
        {u"Define Component",
         {{u"Define Component", {u"A", u"TRUE", u""}}, {u"Get Component State", {u"A", u"STATE"}}},
         {{u"STATE", u"TRUE"}}},
        {u"Delete Component",
         {{u"Define Component", {u"A", u"TRUE", u""}}, {u"Delete Component", {u"A"}},
          {u"Get Component State", {u"A", u"STATE"}}},
         {{u"STATE", u"FALSE"}}},
        {u"Set Component State",
         {{u"Define Component", {u"A", u"TRUE", u""}}, {u"Set Component State", {u"A", u"FALSE"}},
          {u"Get Component State", {u"A", u"STATE"}}},
         {{u"STATE", u"FALSE"}}},
        {u"Get Component State",
         {{u"Define Component", {u"A", u"TRUE", u""}}, {u"Get Component State", {u"A", u"STATE"}}},
         {{u"STATE", u"TRUE"}}},
        {u"Set Component Space",
         {{u"Define Component", {u"A", u"TRUE", u""}}, {u"Set Component Space", {u"A", u"42"}},
          {u"Get Component Space", {u"A", u"SPACE"}}},
         {{u"SPACE", u"42"}}},
        {u"Get Component Space",
         {{u"Define Component", {u"A", u"TRUE", u""}}, {u"Set Component Space", {u"A", u"7"}},
          {u"Get Component Space", {u"", u"SPACE"}}},
         {{u"SPACE", u"7"}}},
        {u"Set Component Choice",
         {{u"Define Component", {u"A", u"TRUE", u""}}, {u"Set Component Choice", {u"A", u"FALSE"}}},
         {{u"fixed list", u"A"}},
         [] { return std::map<Text, Text>{{u"fixed list", JoinedList(Components().fixed)}}; }},
        {u"Set Component Visibility",
         {{u"Define Component", {u"A", u"TRUE", u""}}, {u"Set Component Visibility", {u"A", u"FALSE"}}},
         {{u"hidden list", u"A"}},
         [] { return std::map<Text, Text>{{u"hidden list", JoinedList(Components().hidden)}}; }},
        {u"Save Feature Selections",
         {{u"Define Component", {u"A", u"TRUE", u""}}, {u"Save Feature Selections", {selections_ + u"saved.dat"}}},
         {{u"saved names", u"ZARP-PREDEF-COMPONENT|A"}},
         [this] {
           // The saved file lists ZARP-PREDEF-COMPONENT ahead of A. If it cannot be parsed, "none"
           // makes the comparison fail.
           const SelectionFileParse saved = ParseSelectionFile(componentSystem_->ReadFile(selections_ + u"saved.dat").bytes);
           return std::map<Text, Text>{{u"saved names", saved.file ? JoinedList(saved.file->names) : u"none"}};
         }},
        {u"Load Feature Selections",
         {{u"Define Component", {u"A", u"FALSE", u""}}, {u"Load Feature Selections", {selections_ + u"load.dat"}},
          {u"Get Component State", {u"A", u"STATE"}}},
         {{u"STATE", u"TRUE"}}},
        {u"MessageBox", {{u"MessageBox", {u"Title", u"Go on?", u"1", u"4", u"ANSWER"}}}, {{u"ANSWER", u"YES"}},
         {}, {}, {}, true},
        {u"MessageBalloon", {{u"MessageBalloon", {u"Done", u"Installed", u"0", u"10"}}}, {{u"balloon", u"Installed"}},
         [this] { return std::map<Text, Text>{{u"balloon", display_.balloonText}}; }, {}, {}, true},
        {u"System Tray", {{u"System Tray", {u"FALSE", u"TRUE", u"FALSE", u"FALSE"}}}, {{u"tray", u"shown"}},
         [this] { return std::map<Text, Text>{{u"tray", display_.trayShown ? u"shown" : u"none"}}; }, {}, {}, true},
        // Silent runs: every waiting page answers Next at once.
        {u"Display Dialog", {{u"Display Dialog", {u"welcome", u"PAGE", u"TRUE"}}}, {{u"PAGE", u"NEXT"}}},
        {u"Hide Dialog",
         {{u"Display Dialog", {u"progress", u"UP", u"FALSE"}}, {u"Set Variable", {u"HANDLE", u"x"}}, {u"Hide Dialog"},
          {u"Set Variable", {u"HANDLE", u"$WINDOWHANDLE$"}}},
         {{u"UP", u"NOTMODAL"}, {u"HANDLE", u"0"}}},
        {u"Wizard Loop", {{u"Wizard Loop"}, {u"Display Dialog", {u"welcome", u"WIZARD", u"TRUE"}}, {u"End"}},
         {{u"WIZARD", u"NEXT"}}},
#if defined(_WIN32)
        {u"Get Environment", {{u"Get Environment", {u"QVX_DISPATCH", u"OUT"}}}, {{u"OUT", u"42"}}},
        {u"Get Temporary File",
         {{u"Get Temporary File", {u"TMP"}}, {u"Does File/Folder Exist", {u"THERE", u"$TMP$", u"TRUE"}}},
         {{u"THERE", u"TRUE"}}},
        {u"Convert Path", {{u"Set Variable", {u"P", folder_ + u"."}}, {u"Convert Path", {u"P", u"FALSE"}}},
         {{u"P", folder_.substr(0, folder_.size() - 1)}}},
#else
        {u"Get Environment", {{u"Get Environment", {u"QVX_DISPATCH", u"OUT"}}}, {{u"OUT", u"42"}}},
        {u"Get Temporary File", {{u"Get Temporary File", {u"TMP"}}}, {{u"TMP", u"C:\\Temp\\qvx1.tmp"}}},
        {u"Convert Path",
         {{u"Set Variable", {u"P", u"C:\\Program Files"}}, {u"Convert Path", {u"P", u"TRUE"}}},
         {{u"P", u"C:\\PROGRA~1"}}},
#endif
    };
    const std::vector<DispatchCase> installation = {
        Recorded(u"Write Registry", {u"0", u"1", u"Software\\Qvx", u"Name", u"Ada", u"TRUE"},
                 u"FALSE,1,Software\\Qvx,Name,Ada,STRING"),
        Recorded(u"Create Folder", {u"C:\\Qvx"}, u"C:\\Qvx"),
        Recorded(u"Delete Files", {u"C:\\Qvx", u"*.tmp", u"TRUE"}, u"C:\\Qvx,*.tmp"),
        Recorded(u"Copy/Move Local Files", {u"C:\\A", u"*.txt", u"C:\\B", u"", u"TRUE", u"x|FALSE"},
                 u"C:\\A,*.txt,C:\\B,TRUE,FALSE,"),
        Recorded(u"Edit INI File", {u"C:\\Qvx", u"a.ini", u"0", u"Main", u"Key", u"Val"},
                 u"C:\\Qvx\\a.ini,Main,Key,Val,0"),
        Recorded(u"Set Environment", {u"QVX", u"1", u"0", u"2", u"TRUE", u"FALSE"}, u"QVX,1,0,2,TRUE,FALSE"),
        Recorded(u"Create Shortcut", {u"C:\\a.exe", u"App", u"C:\\Menu"}, u"App,,C:\\Menu,C:\\a.exe,,,,,"),
        Recorded(u"Advertised Shortcut", {u"C:\\a.exe", u"App", u"C:\\Menu"}, u""),
        Recorded(u"Create File Type", {u"Qvx.Doc", u"C:\\a.exe", u"Doc"}, u"Qvx.Doc,C:\\a.exe,Doc,,,,"),
        Recorded(u"Install Files", {u"*", u"", u"C:\\Qvx", u"FALSE", u"TRUE"},
                 u"C2,C:\\Qvx,FALSE,TRUE,,,,,,"),
        Recorded(u"Install Assembly", {u"", u"TRUE", u"C:\\Qvx"}, u"C2,C:\\Qvx,TRUE"),
        Recorded(u"Install Service",
                 {u"", u"C:\\Qvx", u"", u"Svc", u"Service", u"Desc", u"0", u"FALSE", u"", u"", u"0", u"1"},
                 u"C2,Svc,Service,Desc,,,C:\\Qvx,0,FALSE,0,1,,,"),
        Recorded(u"Control Service", {u"Svc", u"", u"0", u"0", u"FALSE"}, u"Svc,,0,FALSE,0"),
        Recorded(u"Configure Service", {u"Svc", u"", u"", u"", u"0", u"1", u"0", u"x"}, u"Svc,0,1,0,x"),
        Recorded(u"Configure Service Failure", {u"Svc", u"", u"", u"", u"86400"}, u"Svc,,,86400,"),
        Recorded(u"Create ODBC DSN", {u"Src", u"Drv", u"FALSE", u"DBQ=x"}, u"Src,Drv,FALSE,DBQ=x"),
        Recorded(u"Install ODBC Driver", {u"Drv", u"", u"", u"C:\\Qvx", u"", u"A=1"}, u"C2,Drv,C:\\Qvx,A=1"),
        // The installer's alone: its part of the package is switched on.
        {.command = u"Advertised File Type",
         .lines = {{u"Advertised File Type", {u"Qvx.Doc", u"", u"Doc"}}},
         .expected = {},
         .installerProperties = {u"AC0", u"TRUE"}},
        {u"Apply Changes",
         {{u"Set Variable", {u"NATIVE_ENGINE", u"TRUE"}},
          {u"Apply Changes", {u"", u"$RESULT$", u"TRUE", u"FALSE"}}},
         {{u"RESULT", u"COMPLETE"}}},
        {u"Apply Patch",
         {{u"Set Variable", {u"NATIVE_ENGINE", u"TRUE"}}, {u"Apply Patch", {u"$PATCHED$", u"fix.msp"}}},
         {{u"PATCHED", u"ERROR"}}},
        {.command = u"Accelerate Windows Installer",
         .lines = {{u"Accelerate Windows Installer", {u"TRUE", u"TRUE", u"FALSE"}}},
         .expected = {},
         .installerProperties = {u"MSIFASTINSTALL", u"3"}},
    };
    // The installation cases run on every build; the cases below need the real machine.
    cases.insert(cases.end(), installation.begin(), installation.end());
#if defined(_WIN32)
    const Text text = folder_ + u"note.txt";
    const Text ini = folder_ + u"settings.ini";
    const Text xml = folder_ + u"doc.xml";
    const Text archive = folder_ + u"pack.7z";
    const std::vector<DispatchCase> machine = {
        {u"Write to Text File",
         {{u"Write to Text File", {folder_ + u"new.txt", u"hello", u"TRUE"}},
          {u"Does File/Folder Exist", {u"THERE", folder_ + u"new.txt", u"TRUE"}}},
         {{u"THERE", u"TRUE"}}},
        {u"Read from Text File", {{u"Read from Text File", {text, u"LINE", u"END"}}}, {{u"LINE", u"x"}}},
        {u"Does File/Folder Exist", {{u"Does File/Folder Exist", {u"THERE", folder_, u"FALSE"}}}, {{u"THERE", u"TRUE"}}},
        {u"Is File Locked", {{u"Is File Locked", {text, u"LOCKED"}}}, {{u"LOCKED", u"FALSE"}}},
        {u"Get File Version",
         {{u"Get File Version", {folder_ + u"missing.dll", u"VERSION"}}},
         {{u"VERSION", u"0.0.0.0"}}},
        {u"Check File Version",
         {{u"Check File Version", {u"NEWER", folder_ + u"missing.dll", u"FALSE", u"", u"1.0.0.0"}}},
         {{u"NEWER", u"FALSE"}}},
        {u"Check Disk Space", {{u"Check Disk Space", {u"ENOUGH", folder_, u"FALSE"}}}, {}},
        {u"Find All Files",
         {{u"Find All Files", {folder_ + u"note.*", u"FALSE", u"FALSE", u"FOUND"}}},
         {{u"FOUND", text}}},
        {u"Delete Files Recursive",
         {{u"Delete Files Recursive", {folder_ + u"*.old"}},
          {u"Does File/Folder Exist", {u"THERE", folder_ + u"gone.old", u"TRUE"}}},
         {{u"THERE", u"FALSE"}}},
        {u"Get INI File Settings",
         {{u"Get INI File Settings", {u"VALUE", ini, u"Main", u"Name"}}},
         {{u"VALUE", u"Ada"}}},
        {u"Get XML File Settings",
         {{u"Get XML File Settings", {u"VALUE", xml, u"a\\b", u""}}},
         {{u"VALUE", u"Ada"}}},
        {u"Evaluate XPath Query",
         {{u"Evaluate XPath Query", {xml, u"/a/b", u"VALUE", u"0"}}},
         {{u"VALUE", u"<b>Ada</b>"}}},
        {u"Edit XML File",
         {{u"Edit XML File", {xml, u"UTF-8", u"0", u"a\\b", u"Grace", u"", u"1", u"FALSE", u"FALSE", u"FALSE"}},
          {u"Get XML File Settings", {u"VALUE", xml, u"a\\b", u""}}},
         {{u"VALUE", u"Grace"}}},
        {u"Compress 7Zip Archive",
         {{u"Compress 7Zip Archive",
           {archive, u"", u"", text, u"0", u"", u"TRUE", u"FALSE", u"FALSE", u"PACKED"}},
          {u"Does File/Folder Exist", {u"THERE", archive, u"TRUE"}}},
         {{u"PACKED", u"SUCCESS"}, {u"THERE", u"TRUE"}}},
    };
    // The cases from here on are added one at a time, because several need lines shared between
    // cases or an observation of their own.
    cases.insert(cases.end(), machine.begin(), machine.end());
    // The archive commands that read an archive run after one was packed.
    const Line pack{u"Compress 7Zip Archive",
                    {archive, u"", u"", text, u"0", u"", u"TRUE", u"FALSE", u"FALSE", u"PACKED"}};
    // Each command that reads an archive is preceded by the same pack line, so it has an archive
    // holding note.txt to work on.
    cases.push_back({u"List 7Zip Archive", {pack, {u"List 7Zip Archive", {archive, u"", u"LIST"}}},
                     {{u"LIST", u"note.txt"}}});
    cases.push_back({u"Test 7Zip Archive", {pack, {u"Test 7Zip Archive", {archive, u"", u"TESTED"}}},
                     {{u"TESTED", u"SUCCESS"}}});
    cases.push_back({u"Extract 7Zip Archive",
                     {pack, {u"Extract 7Zip Archive", {archive, folder_ + u"out\\", u"OUT", u"", u"TRUE", u"FALSE"}},
                      {u"Does File/Folder Exist", {u"THERE", folder_ + u"out\\note.txt", u"TRUE"}}},
                     {{u"OUT", u"SUCCESS"}, {u"THERE", u"TRUE"}}});
    // After its only file is deleted, the listing of the archive is empty.
    cases.push_back({u"Delete 7Zip Archive",
                     {pack, {u"Delete 7Zip Archive", {archive, u"", u"note.txt", u"REMOVED"}},
                      {u"List 7Zip Archive", {archive, u"", u"LIST"}}},
                     {{u"REMOVED", u"SUCCESS"}, {u"LIST", u""}}});
    // A light setup that is not there: -1, before the engine's image is read.
    cases.push_back({u"Run Light Mode Setup",
                     {{u"Run Light Mode Setup", {folder_ + u"missing.qvl", u"LIGHT", u"", u"TRUE"}}},
                     {{u"LIGHT", u"-1"}}});
    // No engine cache names this product: its native log is not there.
    cases.push_back({u"Is Native Setup Installed",
                     {{u"Is Native Setup Installed", {u"{0D15A7C4-0000-4000-8000-000000000001}", u"INSTALLED"}}},
                     {{u"INSTALLED", u"FALSE"}}});
    cases.push_back({u"Is MSI Setup Installed",
                     {{u"Is MSI Setup Installed", {u"{0D15A7C4-0000-4000-8000-000000000002}", u"MSIINSTALLED"}}},
                     {{u"MSIINSTALLED", u"FALSE"}}});
    // The name depends on the machine: a name, not a service-pack number.
    cases.push_back({u"Get OS or SP Level", {{u"Get OS or SP Level", {u"LEVEL", u"TRUE"}}}, {{u"LEVEL", u"a name"}}, [] {
                       // Any non-empty, non-integer level becomes "a name". An empty or numeric
                       // value is kept as it is, so the failure shows what was actually read.
                       const Text level = GetVariable(u"LEVEL");
                       return std::map<Text, Text>{{u"LEVEL", level.empty() || IsIntegerText(level) ? level : u"a name"}};
                     }});
    cases.push_back({u"Get System Settings", {{u"Get System Settings", {u"NT", u"18"}}}, {{u"NT", u"TRUE"}}});
    cases.push_back({u"Run Program",
                     {{u"Run Program", {folder_ + u"missing.exe", u"TRUE", u"", u"TRUE", u"EXITCODE"}}},
                     {{u"EXITCODE", u"-1"}}});
    // The test executable is itself running, so "Check Process" finds it.
    cases.push_back({u"Check Process", {{u"Check Process", {u"runner_tests.exe", u"SELF"}}}, {{u"SELF", u"TRUE"}}});
    cases.push_back({u"Terminate Process",
                     {{u"Terminate Process", {u"quorvex-not-running.exe", u"ENDED"}}},
                     {{u"ENDED", u"TRUE"}}});
    cases.push_back({u"Check Service",
                     {{u"Check Service", {u"QuorvexDispatchNoService", u"", u"SERVICE"}}},
                     {{u"SERVICE", u"NOTINSTALLED"}}});
    // No window has this class: the command closes nothing and says nothing.
    cases.push_back({u"Terminate Program", {{u"Terminate Program", {u"", u"QuorvexDispatchNoWindowClass"}}}, {}});
    // The restart is asked of the engine's restart service (lent below).
    for (TextView reboot : {u"Reboot Computer", u"Reboot and Resume", u"Reboot and Login"}) {
      cases.push_back({reboot, {{Text(reboot), {}}}, {{u"RESTARTS", u"1"}}, [this] {
                         // The resume entry is the next start's to remove; this run has none.
                         const Text productCode = GetVariable(u"PRODUCTCODE");
                         // The resume entries are keyed by the eight characters of PRODUCTCODE
                         // after its first character. They are removed here so this run leaves
                         // none behind.
                         if (productCode.size() >= 9) DeleteResumeEntries(TextView(productCode).substr(1, 8));
                         return std::map<Text, Text>{{u"RESTARTS", IntToText(restart_.requests)}};
                       }});
    }
    cases.push_back({u"Register Library",
                     {{u"Register Library", {folder_ + u"missing.dll", u"TRUE", u"REGISTERED"}}},
                     {{u"REGISTERED", u"FALSE"}}});
    // Ending a restore point without a sequence number asks nothing and stores nothing.
    cases.push_back({u"System Restore",
                     {{u"System Restore", {u"FALSE", u"", u"POINT", u"", u"0", u"none", u"FALSE"}}},
                     {{u"POINT", u""}}});
    cases.push_back({u"Check Computer", {{u"Check Computer", {u".|30", u"REACHED"}}}, {{u"REACHED", u"TRUE"}}});
    cases.push_back({u"Run Program As",
                     {{u"Set Variable", {u"LASTERROR", u""}},
                      {u"Run Program As", {folder_ + u"missing.exe", u"", u"", u"1", u"", u"", u"", u"", u"TRUE", u""}}},
                     {{u"STARTED", u"FALSE"}}, [] {
                       // STARTED is TRUE only if LASTERROR stayed empty. The missing program must
                       // set LASTERROR, so STARTED must come out FALSE.
                       return std::map<Text, Text>{{u"STARTED", Text(BoolText(GetVariable(u"LASTERROR").empty()))}};
                     }});
    cases.push_back({u"Get Folder Location", {{u"Get Folder Location", {u"NOFOLDER", u"29", u"FALSE"}}}, {{u"NOFOLDER", u""}}});
    // This setup carries no installer database: nothing is removed and the run goes on.
    cases.push_back({u"Remove Assemblies", {{u"Remove Assemblies", {}}}, {{u"LASTERROR", u""}}});
#endif
    return cases;
  }

  std::map<Text, Text> RunCase(const DispatchCase& dispatchCase) {
    TestHost host;
    ClearAll();
#if defined(_WIN32)
    host.system.temporaryFolder = folder_;
#endif
    // A silent run makes every waiting page answer Next at once. The interactive cases are the
    // ones that reach AnsweringDisplay.
    host.system.silent = !dispatchCase.interactive;
    EngineState engine;
    host.ProvideRunSteps(engine);
    // The display is replaced for each case, so balloonText and trayShown come from this run only.
    display_ = AnsweringDisplay{};
    engine.services.Provide<MessageDisplay>(&display_);
    engine.services.Provide<EngineProgramImage>(&programImage_);
    engine.services.Provide<CommandSystem>(system_);
    engine.services.Provide<RegistryAccess>(registry_);
    engine.services.Provide<ComponentSystem>(componentSystem_);
    ProcessComponentSteps componentSteps;
    engine.services.Provide<ComponentSteps>(&componentSteps);
    NoFileSizes sizes;
    engine.services.Provide<RecordingFileSizes>(&sizes);
    IdleNativeApply apply;
    engine.services.Provide<NativeApply>(&apply);
#if defined(_WIN32)
    restart_.requests = 0;
    engine.services.Provide<SystemRestart>(&restart_);
#endif
    // The plan and the property lists are emptied just before the run, so the comparisons after it
    // see only this case's records.
    ActionPlan().Clear();
    InstallerPropertyLists().Clear();
    std::vector<Line> lines = dispatchCase.lines;
    // Inserting at the front shifts every case line down. The plan's line index "2" therefore
    // holds only for cases with no expected variables, which is the case for every recorded one.
    for (const auto& [name, value] : dispatchCase.expected) lines.insert(lines.begin(), Line{u"Set Variable", {name, u""}});
    // Every line has a command header, as the build tool gives every
    // installation command one: "C" and the line index.
    CompiledScript script = MakeScript(lines);
    for (size_t line = 0; line < lines.size(); ++line) {
      script.commandHeaderPairs.push_back(u"C" + IntToText(static_cast<int64_t>(line)));
      script.commandHeaderPairs.push_back(IntToText(static_cast<int64_t>(line)));
    }
    const ScriptImage image = MakeImage(script);
    WizardNavigation navigation(image, nullptr);
    engine.services.Provide<WizardNavigation>(&navigation);
    engine.services.Provide<WizardSteps>(&navigation);
    ScriptRunner runner(image, StandardCommandTable(), host, engine);
    const RunOutcome outcome = runner.Run(u"C:\\Temp\\qvx1\\setup.msi");
    // Every case must complete with no error shown. The plan and installer properties must match
    // exactly, and are empty for cases that record nothing.
    EXPECT_EQ(outcome.end, RunEnd::Completed) << TextToUtf8(dispatchCase.command);
    EXPECT_TRUE(host.errorsShown.empty()) << TextToUtf8(dispatchCase.command);
    EXPECT_EQ(ActionPlan().Lines(), dispatchCase.plan);
    EXPECT_EQ(InstallerPropertyLists().PropertyList(), dispatchCase.installerProperties);
    std::map<Text, Text> seen;
    // Only the expected names are collected, so variables a command sets on the side do not affect
    // the comparison.
    for (const auto& [name, value] : dispatchCase.expected) seen[name] = GetVariable(name);
    if (dispatchCase.observe) {
      for (auto& [name, value] : dispatchCase.observe()) seen[name] = std::move(value);
    }
    return seen;
  }

#if defined(_WIN32)
  void WriteFile(TextView name, const std::string& bytes) {
    // The bytes are written unchanged. The temporary stream flushes and closes at the end of the
    // statement, before any command reads the file.
    std::ofstream(std::filesystem::path(WideCopy(folder_ + Text(name))), std::ios::binary) << bytes;
  }
  // A restart of the test prefix would end the test: the reboot commands
  // ask this one, which counts.
  struct RecordedRestart final : SystemRestart {
    // The request is counted instead of restarting the machine, and 0 is returned.
    uint32_t RequestRestart() override {
      ++requests;
      return 0;
    }
    int requests = 0;
  } restart_;
  // Members are built in declaration order, so the scratch folder and both test keys exist before
  // SetUp writes into them. The machine key goes through the 64-bit view.
  const test_support::TemporaryFolder scratch_{L"QuorvexDispatch"};
  const test_support::TestRegistryKey userKey_{HKEY_CURRENT_USER, L"Software\\QuorvexDispatch"};
  const test_support::TestRegistryKey machineKey_{HKEY_LOCAL_MACHINE, L"Software\\QuorvexDispatch", KEY_WOW64_64KEY};
  Text folder_;  // the scratch folder, with a trailing backslash
#else
  FakeCommandSystem fakeSystem_;
  MemoryRegistry memoryRegistry_;
  MemoryComponentSystem memoryComponents_;
#endif
  CommandSystem* system_ = nullptr;
  RegistryAccess* registry_ = nullptr;
  ComponentSystem* componentSystem_ = nullptr;
  AnsweringDisplay display_;
  EngineProgramImage programImage_;
  Text selections_;  // the folder of the selection files
};

// The first loop requires a case for every row that has a handler. The second requires each case
// to name such a row and to give exactly its expected map.
TEST_F(Dispatch, EveryBuiltCommandDoesItsOwnWork) {
  const std::vector<DispatchCase> cases = Cases();
  for (const CommandRow& row : StandardCommandTable()) {
    if (row.handler == nullptr) continue;
    const auto found = std::find_if(cases.begin(), cases.end(), [&](const DispatchCase& c) { return c.command == row.name; });
    ASSERT_NE(found, cases.end()) << "no dispatch case for the built command " << TextToUtf8(row.name);
  }
  for (const DispatchCase& dispatchCase : cases) {
    SCOPED_TRACE(TextToUtf8(dispatchCase.command));
    const CommandRow* row = FindCommand(StandardCommandTable(), dispatchCase.command);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->handler, nullptr) << "a dispatch case for a command that is not built";
    EXPECT_EQ(RunCase(dispatchCase), dispatchCase.expected);
  }
}

// A command without a handler is never passed over in silence.
TEST(NotBuiltCommands, AreLoggedAndEndAStrictRun) {
  const CommandTable table = StandardCommandTable();
  // Takes the first immediate command that is not built; the test needs at least one.
  const auto notBuilt = std::find_if(table.begin(), table.end(), [](const CommandRow& row) {
    return !row.IsBuilt() && row.kind == CommandKind::Immediate;
  });
  ASSERT_NE(notBuilt, table.end());
  const Text command(notBuilt->name);

  struct Case {
    TextView abortOnError;
    RunEnd end;
    int32_t exitCode;
    bool afterRuns;
  };
  // With ABORTONERROR TRUE the run stops at the unbuilt command with the runtime-error exit code,
  // and AFTER never runs. With FALSE the run goes on and completes with 0, and LASTERROR holds the
  // not-available message.
  for (const Case& c : {Case{u"TRUE", RunEnd::RuntimeError, kRuntimeErrorExitCode, false},
                        Case{u"FALSE", RunEnd::Completed, 0, true}}) {
    SCOPED_TRACE(TextToUtf8(c.abortOnError));
    TestHost host;
    ClearAll();
    EngineState engine;
    host.ProvideRunSteps(engine);
    const ScriptImage image = MakeImage(std::vector<Line>{{u"Set Variable", {u"ABORTONERROR", Text(c.abortOnError)}},
                                                          {command, {u"x", u"y", u"$TARGETDIR$"}},
                                                          {u"Set Variable", {u"AFTER", u"ran"}}});
    ScriptRunner runner(image, StandardCommandTable(), host, engine);
    const RunOutcome outcome = runner.Run(u"C:\\Temp\\qvx1\\setup.msi");
    EXPECT_EQ(outcome.end, c.end);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(GetVariable(u"AFTER") == u"ran", c.afterRuns);
    // Both cases must write the same trace line naming the command as not available.
    const Text logLine = CommandTraceLine(command, u"not available in this build");
    EXPECT_NE(std::find(host.logLines.begin(), host.logLines.end(), logLine), host.logLines.end());
    if (c.afterRuns) EXPECT_EQ(GetVariable(u"LASTERROR"), CommandNotAvailableMessage(command));
  }
}

}  // namespace
}  // namespace quorvex::testing

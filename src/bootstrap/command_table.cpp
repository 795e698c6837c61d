// The engine's dispatch table: every command name the runner recognises, in
// the order in which it tests them (first match wins), each with everything
// the engine knows about it (src/engine/command_table.h). It binds the
// handlers of every command family, so it sits above all of them, with the
// process entry that puts the engine together.
//
// Adding a command: its handler in its family's unit, its row here, its
// tests. A row whose handler is kNotBuilt is a command this engine does not
// run yet: the runner says so in the execution log (and, under
// ABORTONERROR, ends the run) instead of passing over it in silence.
#include "bootstrap/command_table.h"

#include <array>

#include "commands/bitness_commands.h"
#include "commands/mathematics_command.h"
#include "commands/path_commands.h"
#include "commands/registry_commands.h"
#include "commands/string_commands.h"
#include "commands/variable_commands.h"
#include "components/component_commands.h"
#include "native/apply_commands.h"
#include "native/installation_commands.h"
#include "wizard/message_commands.h"
#include "wizard/wizard_navigation.h"

#if defined(_WIN32)
#include "commands/archive_commands.h"
#include "commands/file_commands.h"
#include "commands/check_computer_command.h"
#include "commands/ini_commands.h"
#include "commands/program_commands.h"
#include "commands/register_library_command.h"
#include "commands/remove_assemblies_command.h"
#include "commands/restart_commands.h"
#include "commands/run_program_as.h"
#include "commands/system_restore_command.h"
#include "commands/system_info_commands_windows.h"
#include "commands/text_file_commands.h"
#include "commands/xml_commands.h"
#include "native/light_mode_setup_windows.h"
#include "native/native_setup_query_windows.h"
// Commands that read and write files through the Windows API have handlers
// only in the Windows engine; the portable build has the rows without them.
#define MachineHandler(handler) handler
#else
// Outside Windows, every MachineHandler row gets kNotBuilt. The table then has the same rows in
// the same order on every build, and those commands are reported as not run. The macro expands
// only where kTable uses it, which comes after kNotBuilt is declared.
#define MachineHandler(handler) kNotBuilt
#endif

namespace quorvex {
namespace {

using enum ControlFlow;
using Block = BlockRole;
using enum ResultRule;

// A null handler on a Command row marks a command this engine does not run. Flow and Note rows
// carry a null handler too, but their CommandKind sets them apart from an unbuilt command.
constexpr CommandHandler kNotBuilt = nullptr;
// This flag is the last field of CommandRow. In this table only the "Ignore" row sets it, while
// every other Note keeps the default false.
constexpr bool kPassedOver = true;

// Pairs a parameter number with its rule, for example Result(2, Required) for parameter 2. The
// rule defaults to Optional, and a default-built ResultParameter fills any slot the row does not
// use.
constexpr ResultParameter Result(uint8_t number, ResultRule rule = Optional) { return ResultParameter{number, rule}; }

// An immediate command.
constexpr CommandRow Command(TextView name, CommandHandler handler, ResultParameter first = {},
                             ResultParameter second = {}) {
  // Immediate rows have no control-flow step and no block role. They take up to two result
  // parameters: "Parse String" is the only row here that uses both, with parameters 3 and 4, both
  // Conditional.
  return CommandRow{name, CommandKind::Immediate, handler, None, Block::None, {first, second}};
}

// An installation command, recorded for "Apply Changes".
constexpr CommandRow Action(TextView name, CommandHandler handler) {
  // Recorded actions take no result parameters. Every Action row in this table uses the same
  // RunInstallationCommand handler.
  return CommandRow{name, CommandKind::RecordedAction, handler, None, Block::None, {}};
}

// A step the runner performs itself.
constexpr CommandRow Flow(TextView name, ControlFlow step, BlockRole block = Block::None,
                          ResultParameter result = {}) {
  // A control-flow row has a null handler, its ControlFlow step and block role, and one result
  // slot. Only "For Each" (parameter 1) and "Evaluate Expression" (parameter 2) fill that slot
  // here, both as Required.
  return CommandRow{name, CommandKind::ControlFlow, nullptr, step, block, {result, {}}};
}

// A wizard command.
constexpr CommandRow Page(TextView name, CommandHandler handler, BlockRole block = Block::None,
                          ResultParameter result = {}) {
  // Wizard rows keep a handler and may open a block, as "Wizard Loop" does with
  // BlockRole::WizardLoop. Only "Display Dialog" takes a result parameter, number 2.
  return CommandRow{name, CommandKind::Wizard, handler, None, block, {result, {}}};
}

// A line that does nothing by design.
constexpr CommandRow Note(TextView name, BlockRole block = Block::None, bool passedOver = false) {
  // An annotation has no handler and no results. A block role may still be given, as "Label" has
  // with Block::Label, so the line can take part in block structure while doing nothing when it
  // runs.
  return CommandRow{name, CommandKind::Annotation, nullptr, None, block, {}, passedOver};
}

// The element type and count are deduced from the initializers, so adding a row needs no size
// change. Because the first matching row wins, moving a row can change which row a command line
// reaches. "Else If", for instance, sits ahead of "If" and the condition rows.
constexpr std::array kTable{
    Command(u"Web Media Block", kNotBuilt),
    Flow(u"Return from Include Script", ReturnFromInclude),
    Flow(u"GoTo Label", GoToLabel),
    Command(u"Create Group", kNotBuilt),
    Command(u"Create User", kNotBuilt),
    Command(u"Delete User", kNotBuilt),
    Command(u"Delete Group", kNotBuilt),
    Command(u"Create Media Center", kNotBuilt),
    Command(u"Delete Media Center", kNotBuilt),
    Command(u"Create Games Explorer", kNotBuilt),
    Command(u"Delete Games Explorer", kNotBuilt),
    Command(u"Create Share", kNotBuilt),
    Command(u"Set Access Control", kNotBuilt),
    Command(u"Delete Share", kNotBuilt),
    Command(u"Check Process", MachineHandler(RunCheckProcess), Result(2, Required)),
    Command(u"Check Computer", MachineHandler(RunCheckComputer), Result(2, Required)),
    Command(u"System Restore", MachineHandler(RunSystemRestore), Result(3, Conditional)),
    Command(u"Terminate Process", MachineHandler(RunTerminateProcess), Result(2)),
    Command(u"Check Service", MachineHandler(RunCheckService), Result(3, Required)),
    Command(u"Delete Registry", RunDeleteRegistry),
    Command(u"Is File Locked", MachineHandler(RunIsFileLocked), Result(2, Required)),
    Command(u"Is MSI Setup Installed", MachineHandler(RunIsMsiSetupInstalled), Result(2, Required)),
    Command(u"Is Native Setup Installed", MachineHandler(RunIsNativeSetupInstalled), Result(2, Required)),
    Action(u"Write Registry", RunInstallationCommand),
    Action(u"Create File Type", RunInstallationCommand),
    Action(u"Advertised File Type", RunInstallationCommand),
    Command(u"Terminate Program", MachineHandler(RunTerminateProgram)),
    Action(u"Create Folder", RunInstallationCommand),
    Action(u"Create Shortcut", RunInstallationCommand),
    Action(u"Advertised Shortcut", RunInstallationCommand),
    Action(u"Copy/Move Local Files", RunInstallationCommand),
    Action(u"Delete Files", RunInstallationCommand),
    Action(u"Edit INI File", RunInstallationCommand),
    Command(u"Edit XML File", MachineHandler(RunEditXmlFile)),
    Action(u"Set Environment", RunInstallationCommand),
    Command(u"Delete Scheduled Task", kNotBuilt),
    Command(u"Schedule Task", kNotBuilt),
    Action(u"Install Files", RunInstallationCommand),
    Action(u"Install Assembly", RunInstallationCommand),
    Action(u"Control Service", RunInstallationCommand),
    Action(u"Configure Service", RunInstallationCommand),
    Action(u"Configure Service Failure", RunInstallationCommand),
    Action(u"Install Service", RunInstallationCommand),
    Command(u"Accelerate Windows Installer", RunAccelerateWindowsInstaller),
    Command(u"Restart Applications", kNotBuilt, Result(5)),
    Action(u"Create ODBC DSN", RunInstallationCommand),
    Action(u"Install ODBC Driver", RunInstallationCommand),
    Command(u"Generate Native Images", kNotBuilt),
    Command(u"Run .NET Installer Class", kNotBuilt),
    Command(u"Register Assembly", kNotBuilt),
    Command(u"Set 64 Bit Mode", RunSet64BitMode),
    Command(u"Transform Instance", kNotBuilt),
    Command(u"Save Feature Selections", RunSaveFeatureSelections),
    Command(u"Load Feature Selections", RunLoadFeatureSelections),
    Command(u"Apply Changes", RunApplyChanges, Result(2)),
    Command(u"Apply Patch", RunApplyPatch, Result(1)),
    Note(u"Comment"),
    Note(u"Ignore", Block::None, kPassedOver),
    Command(u"Get Environment", RunGetEnvironment, Result(2, Required)),
    Command(u"Get IIS Site List", kNotBuilt, Result(1, Required)),
    Command(u"Get IIS Site Index", kNotBuilt, Result(2, Required)),
    Command(u"Get IIS Property", kNotBuilt, Result(6, Required)),
    Command(u"Set IIS Property", kNotBuilt),
    Command(u"Get File Version", MachineHandler(RunGetFileVersion), Result(2, Required)),
    Command(u"Get Temporary File", RunGetTemporaryFile, Result(1, Required)),
    Command(u"Set Variable", RunSetVariable, Result(1, Required)),
    Command(u"Localization Variable", RunLocalizationVariable, Result(1, Required)),
    Command(u"Does File/Folder Exist", MachineHandler(RunDoesFileFolderExist), Result(1, Required)),
    Command(u"Run Program As", MachineHandler(RunRunProgramAs), Result(8)),
    Command(u"Run Program", MachineHandler(RunRunProgram), Result(5)),
    Command(u"Extract 7Zip Archive", MachineHandler(RunExtract7ZipArchive), Result(3)),
    Command(u"Compress 7Zip Archive", MachineHandler(RunCompress7ZipArchive), Result(10)),
    Command(u"Delete 7Zip Archive", MachineHandler(RunDelete7ZipArchive), Result(4)),
    Command(u"Test 7Zip Archive", MachineHandler(RunTest7ZipArchive), Result(3)),
    Command(u"List 7Zip Archive", MachineHandler(RunList7ZipArchive), Result(3)),
    Command(u"Run Light Mode Setup", MachineHandler(RunRunLightModeSetup), Result(2)),
    Command(u"Convert Path", RunConvertPath),
    Command(u"Convert Case", RunConvertCase),
    Command(u"Replace String", RunReplaceString),
    Command(u"Check Disk Space", MachineHandler(RunCheckDiskSpace), Result(1, Required)),
    Command(u"Delete Files Recursive", MachineHandler(RunDeleteFilesRecursive)),
    Command(u"Find All Files", MachineHandler(RunFindAllFiles), Result(4, Required)),
    Command(u"Extract Path", RunExtractPath),
    Command(u"Get INI File Settings", MachineHandler(RunGetIniFileSettings), Result(1, Required)),
    Command(u"Get XML File Settings", MachineHandler(RunGetXmlFileSettings), Result(1, Required)),
    Command(u"Evaluate XPath Query", MachineHandler(RunEvaluateXPathQuery), Result(3, Required)),
    Command(u"Create IIS Site", kNotBuilt),
    Command(u"Create Virtual Folder", kNotBuilt),
    Command(u"Delete IIS Site", kNotBuilt),
    Command(u"Delete Virtual Folder", kNotBuilt),
    Command(u"Control IIS Site", kNotBuilt),
    Command(u"Remote Run Program", kNotBuilt, Result(6)),
    Command(u"Find All Computers", kNotBuilt, Result(1, Required)),
    Command(u"Find All Registry", RunFindAllRegistry, Result(1, Required)),
    Command(u"Read Registry", RunReadRegistry, Result(1, Required)),
    Command(u"Check Registry", RunCheckRegistry, Result(1, Required)),
    Command(u"Get OS or SP Level", MachineHandler(RunGetOsOrSpLevel), Result(1, Required)),
    Command(u"Get System Settings", MachineHandler(RunGetSystemSettings), Result(1, Required)),
    Command(u"Check File Version", MachineHandler(RunCheckFileVersion), Result(1, Required)),
    Command(u"Parse String", RunParseString, Result(3, Conditional), Result(4, Conditional)),
    Command(u"Read from Text File", MachineHandler(RunReadFromTextFile), Result(2, Required), Result(3)),
    Command(u"Write to Text File", MachineHandler(RunWriteToTextFile)),
    Command(u"Mathematics", RunMathematics, Result(4, Conditional)),
    Command(u"Get Folder Location", MachineHandler(RunGetFolderLocation), Result(1, Required)),
    Flow(u"End", End, Block::End),
    Flow(u"Else", Else, Block::Else),
    // "Else If" is tested here, ahead of the conditions: the one step
    // either closes a branch that ran or, after a false branch, evaluates it.
    Flow(u"Else If", ElseIf, Block::ElseIf),
    Command(u"Get Component Space", RunGetComponentSpace, Result(2, Required)),
    Command(u"Get Component State", RunGetComponentState, Result(2, Required)),
    Command(u"IIS Anonymous User", kNotBuilt, Result(1, Required)),
    Command(u"Set Component State", RunSetComponentState),
    Command(u"Set Component Space", RunSetComponentSpace),
    Command(u"Set Component Choice", RunSetComponentChoice),
    Command(u"Set Component Visibility", RunSetComponentVisibility),
    Command(u"Delete Component", RunDeleteComponent),
    Command(u"Define Component", RunDefineComponent),
    Flow(u"If", If, Block::If),
    Flow(u"While", While, Block::While),
    Flow(u"Until", Until, Block::Until),
    Flow(u"Wend", Wend, Block::Wend),
    Flow(u"Repeat", Repeat, Block::Repeat),
    Flow(u"For Each", ForEach, Block::ForEach, Result(1, Required)),
    Flow(u"Next", Next, Block::Next),
    Flow(u"Break", Break),
    Flow(u"Continue", Continue),
    Page(u"Wizard Loop", RunWizardLoop, Block::WizardLoop),
    Flow(u"Evaluate Expression", EvaluateExpression, Block::None, Result(2, Required)),
    Command(u"Register Library", MachineHandler(RunRegisterLibrary), Result(3)),
    Command(u"System Tray", RunSystemTray),
    Command(u"MessageBox", RunMessageBox, Result(5)),
    Command(u"MessageBalloon", RunMessageBalloon),
    Flow(u"Terminate Install", TerminateInstall),
    Command(u"Remove Assemblies", MachineHandler(RunRemoveAssemblies)),
    Flow(u"Terminate with Exit Code", TerminateWithExitCode),
    Command(u"Reboot Computer", MachineHandler(RunRebootComputer)),
    Command(u"Reboot and Resume", MachineHandler(RunRebootAndResume)),
    Command(u"Reboot and Login", MachineHandler(RunRebootAndLogin)),
    Page(u"Display Dialog", RunDisplayDialog, Block::None, Result(2)),
    Page(u"Hide Dialog", RunHideDialog),
    // Lines that mark the source and do nothing when they run.
    Note(u"Label", Block::Label),
    Note(u"Code Folding Region"),
    Note(u"Compiler Variable End"),
};

}  // namespace

// Builds the CommandTable from kTable, which is fixed at compile time and holds the same rows on
// every call.
CommandTable StandardCommandTable() { return kTable; }

}  // namespace quorvex

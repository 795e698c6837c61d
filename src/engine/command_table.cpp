/*
 * Builds the dispatch table the engine reads: one row per script command name. A row binds its
 * name to a handler, to a control-flow step the runner performs itself, or to neither. The `using
 * enum` lets the table name ControlFlow values bare, so a row such as Row(u"End", End) picks the
 * step overload rather than the handler one. Handlers that work on files through the Windows API
 * are bound only when _WIN32 is defined, and elsewhere those rows get no handler.
 * StandardCommandTable hands out the whole table as a read-only view.
 */
#include "engine/command_table.h"

#include <array>

#include "commands/bitness_commands.h"
#include "commands/mathematics_command.h"
#include "commands/path_commands.h"
#include "commands/registry_commands.h"
#include "commands/string_commands.h"
#include "commands/variable_commands.h"

#if defined(_WIN32)
#include "commands/file_commands.h"
#include "commands/ini_commands.h"
#include "commands/text_file_commands.h"
#include "commands/xml_commands.h"
#include "media/archive_commands.h"
// Commands that read and write files through the Windows API have handlers
// only in the Windows engine; the portable build keeps their rows inert.
#define MachineHandler(handler) handler
#else
// Outside Windows the handler argument is dropped before compilation, so the Windows-only handler
// names never have to be declared in this build.
#define MachineHandler(handler) nullptr
#endif

namespace quorvex {
namespace {

using enum ControlFlow;

// Rows with neither a handler nor a control-flow step belong to commands
// whose handlers are added here as they are built; until then such a line
// does nothing.
constexpr CommandRow Row(TextView name) { return CommandRow{name, nullptr, None}; }
// Binds a command to a handler and leaves its flow at None.
constexpr CommandRow Row(TextView name, CommandHandler handler) { return CommandRow{name, handler, None}; }
// Binds a command to a step the runner performs itself. A bare ControlFlow name selects this
// overload, because an enum value does not convert to a handler pointer.
constexpr CommandRow Row(TextView name, ControlFlow flow) { return CommandRow{name, nullptr, flow}; }

// FindCommand scans this array front to back and returns the first exact, case-sensitive name
// match, so a row that repeats an earlier name would never be reached. Lookup does no normalising,
// so each name must be spelled exactly as scripts spell it: "Copy/Move Local Files" with its
// slash, "MessageBox" without a space, "Does File/Folder Exist" with both capitals.
constexpr std::array kTable{
    Row(u"Web Media Block"),
    Row(u"Return from Include Script", ReturnFromInclude),
    Row(u"GoTo Label", GoToLabel),
    Row(u"Create Group"),
    Row(u"Create User"),
    Row(u"Delete User"),
    Row(u"Delete Group"),
    Row(u"Create Media Center"),
    Row(u"Delete Media Center"),
    Row(u"Create Games Explorer"),
    Row(u"Delete Games Explorer"),
    Row(u"Create Share"),
    Row(u"Set Access Control"),
    Row(u"Delete Share"),
    Row(u"Check Process"),
    Row(u"Check Computer"),
    Row(u"System Restore"),
    Row(u"Terminate Process"),
    Row(u"Check Service"),
    Row(u"Delete Registry", RunDeleteRegistry),
    Row(u"Is File Locked", MachineHandler(RunIsFileLocked)),
    Row(u"Is MSI Setup Installed"),
    Row(u"Is Native Setup Installed"),
    Row(u"Write Registry"),
    Row(u"Create File Type"),
    Row(u"Advertised File Type"),
    Row(u"Terminate Program"),
    Row(u"Create Folder"),
    Row(u"Create Shortcut"),
    Row(u"Advertised Shortcut"),
    Row(u"Copy/Move Local Files"),
    Row(u"Delete Files"),
    Row(u"Edit INI File"),
    Row(u"Edit XML File", MachineHandler(RunEditXmlFile)),
    Row(u"Set Environment"),
    Row(u"Delete Scheduled Task"),
    Row(u"Schedule Task"),
    Row(u"Install Files"),
    Row(u"Install Assembly"),
    Row(u"Control Service"),
    Row(u"Configure Service"),
    Row(u"Configure Service Failure"),
    Row(u"Install Service"),
    Row(u"Accelerate Windows Installer"),
    Row(u"Restart Applications"),
    Row(u"Create ODBC DSN"),
    Row(u"Install ODBC Driver"),
    Row(u"Generate Native Images"),
    Row(u"Run .NET Installer Class"),
    Row(u"Register Assembly"),
    Row(u"Set 64 Bit Mode", RunSet64BitMode),
    Row(u"Transform Instance"),
    Row(u"Save Feature Selections"),
    Row(u"Load Feature Selections"),
    Row(u"Apply Changes"),
    Row(u"Apply Patch"),
    Row(u"Comment"),
    Row(u"Ignore"),
    Row(u"Get Environment", RunGetEnvironment),
    Row(u"Get IIS Site List"),
    Row(u"Get IIS Site Index"),
    Row(u"Get IIS Property"),
    Row(u"Set IIS Property"),
    Row(u"Get File Version", MachineHandler(RunGetFileVersion)),
    Row(u"Get Temporary File", RunGetTemporaryFile),
    Row(u"Set Variable", RunSetVariable),
    Row(u"Localization Variable", RunLocalizationVariable),
    Row(u"Does File/Folder Exist", MachineHandler(RunDoesFileFolderExist)),
    Row(u"Run Program As"),
    Row(u"Run Program"),
    Row(u"Extract 7Zip Archive", MachineHandler(RunExtract7ZipArchive)),
    Row(u"Compress 7Zip Archive", MachineHandler(RunCompress7ZipArchive)),
    Row(u"Delete 7Zip Archive", MachineHandler(RunDelete7ZipArchive)),
    Row(u"Test 7Zip Archive", MachineHandler(RunTest7ZipArchive)),
    Row(u"List 7Zip Archive", MachineHandler(RunList7ZipArchive)),
    Row(u"Run Light Mode Setup"),
    Row(u"Convert Path", RunConvertPath),
    Row(u"Convert Case", RunConvertCase),
    Row(u"Replace String", RunReplaceString),
    Row(u"Check Disk Space", MachineHandler(RunCheckDiskSpace)),
    Row(u"Delete Files Recursive", MachineHandler(RunDeleteFilesRecursive)),
    Row(u"Find All Files", MachineHandler(RunFindAllFiles)),
    Row(u"Extract Path", RunExtractPath),
    Row(u"Get INI File Settings", MachineHandler(RunGetIniFileSettings)),
    Row(u"Get XML File Settings", MachineHandler(RunGetXmlFileSettings)),
    Row(u"Evaluate XPath Query", MachineHandler(RunEvaluateXPathQuery)),
    Row(u"Create IIS Site"),
    Row(u"Create Virtual Folder"),
    Row(u"Delete IIS Site"),
    Row(u"Delete Virtual Folder"),
    Row(u"Control IIS Site"),
    Row(u"Remote Run Program"),
    Row(u"Find All Computers"),
    Row(u"Find All Registry", RunFindAllRegistry),
    Row(u"Read Registry", RunReadRegistry),
    Row(u"Check Registry", RunCheckRegistry),
    Row(u"Get OS or SP Level"),
    Row(u"Get System Settings"),
    Row(u"Check File Version", MachineHandler(RunCheckFileVersion)),
    Row(u"Parse String", RunParseString),
    Row(u"Read from Text File", MachineHandler(RunReadFromTextFile)),
    Row(u"Write to Text File", MachineHandler(RunWriteToTextFile)),
    Row(u"Mathematics", RunMathematics),
    Row(u"Get Folder Location"),
    Row(u"End", End),
    Row(u"Else", Else),
    // "Else If" is tested here, ahead of the conditions: the one step
    // either closes a branch that ran or, after a false branch, evaluates it.
    Row(u"Else If", ElseIf),
    Row(u"Get Component Space"),
    Row(u"Get Component State"),
    Row(u"IIS Anonymous User"),
    Row(u"Set Component State"),
    Row(u"Set Component Space"),
    Row(u"Set Component Choice"),
    Row(u"Set Component Visibility"),
    Row(u"Delete Component"),
    Row(u"Define Component"),
    Row(u"If", If),
    Row(u"While", While),
    Row(u"Until", Until),
    Row(u"Wend", Wend),
    Row(u"Repeat", Repeat),
    Row(u"For Each", ForEach),
    Row(u"Next", Next),
    Row(u"Break", Break),
    Row(u"Continue", Continue),
    Row(u"Wizard Loop"),
    Row(u"Evaluate Expression", EvaluateExpression),
    Row(u"Register Library"),
    Row(u"System Tray"),
    Row(u"MessageBox"),
    Row(u"MessageBalloon"),
    Row(u"Terminate Install", TerminateInstall),
    Row(u"Remove Assemblies"),
    Row(u"Terminate with Exit Code", TerminateWithExitCode),
    Row(u"Reboot Computer"),
    Row(u"Reboot and Resume"),
    Row(u"Reboot and Login"),
    Row(u"Display Dialog"),
    Row(u"Hide Dialog"),
};

}  // namespace

// The array is constexpr with static storage, so the returned span stays valid for the whole run.
// Callers get a view of const rows and cannot change them.
CommandTable StandardCommandTable() { return kTable; }

}  // namespace quorvex

// The parameter block of each installation command: the values the command
// prepares from its script line (expanded, path-expanded, translated or raw)
// in the field order its executor reads them, joined as comma text. The
// blocks are the contract between recording and the executors:
//
//   "Write Registry"            permanent ("TRUE"/"FALSE"), root|computer, key, value name, data,
//                               type ("STRING", "INTEGER" or the type name as written)
//   "Create Folder"             folder
//   "Delete Files"              folder, mask
//   "Copy/Move Local Files"     source folder, mask, target folder, copy flag, recursive flag, new name
//   "Edit INI File"             file, section, key, value, operation
//   "Set Environment"           name, value, action, mode, remove at uninstall, system
//   "Create Shortcut"           name, description, folder, target, arguments, working folder,
//                               icon file, icon index, show command
//   "Advertised Shortcut"       (empty)
//   "Create File Type"          type name, program, description, icon file, icon index,
//                               extensions (comma text), verbs (comma text of comma texts)
//   "Install Files"             header, target folder, read-only, hidden, system, stop if not
//                               installed, self-register, shared, permanent, only if absent
//   "Install Assembly"          header, target folder, into the assembly cache
//   "Install Service"           header, name, display name, description, (unused), dependencies,
//                               target folder, own process, interactive, start type, error control,
//                               account, password, arguments
//   "Control Service"           service, arguments, operation, wait, start type
//   "Configure Service"         service, setting, number A, number B, text
//   "Configure Service Failure" service, reboot message, command, reset period, actions
//   "Create ODBC DSN"           name, driver, system, attributes
//   "Install ODBC Driver"       header, driver name, target folder, attributes
//
// The header of a file command ("Install Files", "Install Assembly",
// "Install Service", "Install ODBC Driver") is the key of its group of
// payload files in the script image's file table.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/command_context.h"
#include "platform/text.h"

namespace quorvex {

// The commands recorded as native actions (each has a block above).
bool IsInstallationCommand(TextView command);
// The commands that install a group of payload files.
bool IsFileCommand(TextView command);

// The progress weight a record adds to the planned weight in delayed mode.
// "Copy/Move Local Files" is measured when it is recorded (its row gives 0
// here), and the file commands add nothing: they report their bytes while
// they copy.
uint64_t RecordedWeight(TextView command);

// BuildParameterBlock: the block of the line's command as comma text; ""
// for a command that has none. A file command's line without a header
// throws "Unable to obtain command headers. Please rebuild your project.".
Text BuildParameterBlock(const CommandContext& context);
std::vector<Text> ParameterBlockFields(const CommandContext& context);

// Parameter n of the line translated for the active setup language as the
// offset-th translatable parameter of its command, then expanded.
Text LocalizedParameterAt(const CommandContext& context, int n, int offset);

// The parts of a parameter before and after its first "|" ("" without one).
Text HeadOf(TextView text);
Text TailOf(TextView text);

}  // namespace quorvex

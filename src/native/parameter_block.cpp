/*
 * Turns an installation command's script line into the field list its executor reads, with one
 * builder per command. The kCommands table ties each command name to its builder, weight and
 * file-command mark. Find looks a name up there, and every public query goes through it, so an
 * unknown command gets no fields, weight 0 and false from both tests. BuildParameterBlock joins
 * the builder's fields as comma text.
 */
#include "native/parameter_block.h"

#include <array>

#include "commands/command_conventions.h"
#include "engine/comma_text.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

using Fields = std::vector<Text>;

Text Raw(const CommandContext& context, int n) { return RawParameter(context, n); }
Text Expanded(const CommandContext& context, int n) { return ExpandedParameter(context, n); }
Text Path(const CommandContext& context, int n) { return PathParameter(context, n); }
Text Localized(const CommandContext& context, int n, int offset) { return LocalizedParameterAt(context, n, offset); }

// Adds a backslash only when the folder does not already end in one, so "C:\Data" and "C:\Data\"
// both give "C:\Data\"; an empty folder becomes "\".
Text WithTrailingBackslash(Text folder) {
  if (folder.empty() || folder.back() != u'\\') folder.push_back(u'\\');
  return folder;
}

Text Header(const CommandContext& context) { return GetCommandHeader(context.image, context.lineIndex); }

// ODBC attributes name variables as [NAME]: they become $NAME$ references
// before the text is expanded.
Text OdbcAttributes(const CommandContext& context, int n) {
  Text attributes = Raw(context, n);
  for (char16_t& unit : attributes) {
    if (unit == u'[' || unit == u']') unit = u'$';
  }
  return ExpandVariables(attributes);
}

// Root "4" stands for the scope of the installation: the machine when
// ALLUSERS is true, the user otherwise. The computer part stays as written.
Text RegistryRootField(const CommandContext& context) {
  const Text target = Raw(context, 2);
  const size_t bar = target.find(u'|');
  const TextView root = TextView(target).substr(0, bar);
  if (root != u"4") return target;
  const Text scoped = IsTrue(GetVariable(u"ALLUSERS")) ? u"2" : u"1";
  // Only the root before the first "|" is replaced: with ALLUSERS true, "4|SERVER" becomes
  // "2|SERVER" and a bare "4" becomes "2", while a root such as "3|SERVER" is returned untouched.
  return bar == Text::npos ? scoped : scoped + target.substr(bar);
}

// The first test wins: parameter 6's flag gives "STRING" even when parameter 7's flag is also set.
Text RegistryTypeField(const CommandContext& context) {
  if (FlagParameter(context, 6)) return u"STRING";
  if (FlagParameter(context, 7)) return u"INTEGER";
  return Raw(context, 7);
}

// Parameter 1 equal to exactly "10" makes the permanent field "TRUE"; any other value gives
// "FALSE".
Fields WriteRegistry(const CommandContext& c) {
  return {Text(BoolText(Raw(c, 1) == u"10")), RegistryRootField(c), Path(c, 3), Path(c, 4), Path(c, 5),
          RegistryTypeField(c)};
}

Fields CreateFolder(const CommandContext& c) { return {Path(c, 1)}; }

Fields DeleteFiles(const CommandContext& c) { return {Path(c, 1), Expanded(c, 2)}; }

Fields CopyMoveLocalFiles(const CommandContext& c) {
  // The recursive flag is the part of parameter 6 after its "|": "x|TRUE" gives "TRUE", while "x"
  // or "x|" gives an empty tail, which becomes "FALSE". Parameter 4, the new name, goes last in
  // the block.
  const Text recursive = TailOf(Raw(c, 6));
  return {Path(c, 1), Expanded(c, 2), Path(c, 3), Raw(c, 5), recursive.empty() ? Text(u"FALSE") : recursive,
          Path(c, 4)};
}

Fields EditIniFile(const CommandContext& c) {
  // The first field is the full file path, folder plus file name. The operation from parameter 3
  // is moved to the end to keep the block's field order.
  return {WithTrailingBackslash(Path(c, 1)) + Expanded(c, 2), Expanded(c, 4), Expanded(c, 5), Expanded(c, 6),
          Expanded(c, 3)};
}

Fields SetEnvironment(const CommandContext& c) {
  return {Expanded(c, 1), Expanded(c, 2), Raw(c, 3), Raw(c, 4), Raw(c, 5), Raw(c, 6)};
}

Fields CreateShortcut(const CommandContext& c) {
  // Parameters that may carry a "|" flag contribute only the part before it, except the arguments,
  // which are taken whole as a path. Offsets 1 and 2 number the name and description as the
  // command's first and second translatable parameters.
  return {Localized(c, 2, 1),
          Localized(c, 4, 2),
          ExpandPath(HeadOf(Raw(c, 3))),
          ExpandPath(HeadOf(Raw(c, 1))),
          Path(c, 5),
          ExpandPath(HeadOf(Raw(c, 6))),
          ExpandPath(HeadOf(Raw(c, 7))),
          HeadOf(Raw(c, 8)),
          HeadOf(Raw(c, 9))};
}

Fields AdvertisedShortcut(const CommandContext&) { return {}; }

Fields CreateFileType(const CommandContext& c) {
  return {ExpandPath(Localized(c, 1, 1)), ExpandPath(Expanded(c, 2)), ExpandPath(Localized(c, 3, 2)),
          ExpandPath(Expanded(c, 4)),     ExpandPath(Expanded(c, 5)), Raw(c, 6),
          Raw(c, 7)};
}

Fields InstallFiles(const CommandContext& c) {
  return {Header(c), Path(c, 3), Raw(c, 4), Raw(c, 5), Raw(c, 6), Raw(c, 7), Raw(c, 9), Raw(c, 10), Raw(c, 11),
          Raw(c, 12)};
}

Fields InstallAssembly(const CommandContext& c) { return {Header(c), Path(c, 3), Raw(c, 2)}; }

Fields InstallService(const CommandContext& c) {
  // The translatable parameters are numbered 1 to 5 in the order they appear here. In the
  // dependencies, each "~" becomes the text $NULL$ only after translation and expansion, so that
  // text is passed on unexpanded.
  return {Header(c),
          Localized(c, 4, 1),
          Localized(c, 5, 2),
          Localized(c, 6, 3),
          Localized(c, 9, 4),
          ReplaceAll(Localized(c, 10, 5), u"~", u"$NULL$"),
          Path(c, 2),
          Raw(c, 7),
          Raw(c, 8),
          Raw(c, 11),
          Raw(c, 12),
          Expanded(c, 13),
          Expanded(c, 14),
          Expanded(c, 15)};
}

Fields ControlService(const CommandContext& c) {
  // The operation (parameter 3) comes before the wait (5) and the start type (4), as the block
  // lists them.
  return {Localized(c, 1, 1), Path(c, 2), Raw(c, 3), Raw(c, 5), Raw(c, 4)};
}

Fields ConfigureService(const CommandContext& c) {
  return {Localized(c, 1, 1), Raw(c, 5), Raw(c, 6), Raw(c, 7), Path(c, 8)};
}

// The program of a failure action runs with its arguments: a program given
// becomes the quoted program, a blank and the arguments. Empty leaves the
// setting as it is and "[~]" clears it, so both pass as they are.
Fields ConfigureServiceFailure(const CommandContext& c) {
  const Text program = Localized(c, 10, 3);
  // For example, program C:\App\tool.exe with arguments -q gives "C:\App\tool.exe" -q; no
  // arguments are added when the program is empty or "[~]".
  const Text command =
      program.empty() || program == u"[~]" ? program : u"\"" + program + u"\" " + Localized(c, 11, 4);
  return {Localized(c, 1, 1), Localized(c, 9, 2), command, Raw(c, 5), Raw(c, 6)};
}

Fields CreateOdbcDsn(const CommandContext& c) {
  return {Expanded(c, 1), Expanded(c, 2), Raw(c, 3), OdbcAttributes(c, 4)};
}

Fields InstallOdbcDriver(const CommandContext& c) {
  return {Header(c), Expanded(c, 1), Path(c, 4), OdbcAttributes(c, 6)};
}

// One row of kCommands: the name as written in the script, its field builder, the weight
// RecordedWeight returns and whether the command installs a payload group.
struct InstallationCommand {
  TextView name;
  Fields (*fields)(const CommandContext&);
  uint64_t weight;
  bool fileCommand = false;
};

constexpr std::array kCommands{
    InstallationCommand{u"Write Registry", WriteRegistry, 512},
    InstallationCommand{u"Create Folder", CreateFolder, 1024},
    InstallationCommand{u"Delete Files", DeleteFiles, 102400},
    InstallationCommand{u"Copy/Move Local Files", CopyMoveLocalFiles, 0},
    InstallationCommand{u"Edit INI File", EditIniFile, 10240},
    InstallationCommand{u"Set Environment", SetEnvironment, 1024},
    InstallationCommand{u"Create Shortcut", CreateShortcut, 10240},
    InstallationCommand{u"Advertised Shortcut", AdvertisedShortcut, 0},
    InstallationCommand{u"Create File Type", CreateFileType, 5120},
    InstallationCommand{u"Install Files", InstallFiles, 0, true},
    InstallationCommand{u"Install Assembly", InstallAssembly, 0, true},
    InstallationCommand{u"Install Service", InstallService, 0, true},
    InstallationCommand{u"Control Service", ControlService, 2097152},
    InstallationCommand{u"Configure Service", ConfigureService, 10240},
    InstallationCommand{u"Configure Service Failure", ConfigureServiceFailure, 25600},
    InstallationCommand{u"Create ODBC DSN", CreateOdbcDsn, 5120},
    InstallationCommand{u"Install ODBC Driver", InstallOdbcDriver, 0, true},
};

// A linear, exact, case-sensitive comparison with each row name; an unknown name gives null.
const InstallationCommand* Find(TextView command) {
  for (const InstallationCommand& entry : kCommands) {
    if (entry.name == command) return &entry;
  }
  return nullptr;
}

}  // namespace

bool IsInstallationCommand(TextView command) { return Find(command) != nullptr; }

bool IsFileCommand(TextView command) {
  const InstallationCommand* entry = Find(command);
  return entry != nullptr && entry->fileCommand;
}

uint64_t RecordedWeight(TextView command) {
  const InstallationCommand* entry = Find(command);
  return entry == nullptr ? 0 : entry->weight;
}

std::vector<Text> ParameterBlockFields(const CommandContext& context) {
  const InstallationCommand* entry = Find(context.command);
  return entry == nullptr ? Fields{} : entry->fields(context);
}

Text BuildParameterBlock(const CommandContext& context) { return EncodeCommaText(ParameterBlockFields(context)); }

Text LocalizedParameterAt(const CommandContext& context, int n, int offset) {
  Text value = context.Parameter(n);
  // The value is translated only while localization is active, but it is expanded either way,
  // after translation, so variables inside a translated text are expanded too.
  if (LocalizationActive()) {
    value = LocalizeValue(value, context.lineKey, offset, context.image.Settings, context.engine.translations);
  }
  return ExpandVariables(value);
}

// For "a|b|c", HeadOf gives "a" and TailOf gives "b|c"; without a "|", HeadOf gives the whole
// text.
Text HeadOf(TextView text) { return Text(text.substr(0, text.find(u'|'))); }

Text TailOf(TextView text) {
  const size_t bar = text.find(u'|');
  return bar == TextView::npos ? Text() : Text(text.substr(bar + 1));
}

}  // namespace quorvex

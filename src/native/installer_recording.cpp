/*
 * Turns an installation command line into Windows Installer properties. RecordForInstaller marks
 * the line's action state and sets the "A" + header switch. It then writes each value that
 * InstallerPropertyValues picks for the command as "P" + header + "_" + n. For shortcuts and
 * advertised file types it also adds an entry to the translation lists held by
 * InstallerPropertyLists. InstallerPropertyValues dispatches on the command's text, and each
 * helper returns its values numbered in the order they are passed.
 */
#include "native/installer_recording.h"

#include "commands/command_conventions.h"
#include "engine/runner_state.h"
#include "engine/value_helpers.h"
#include "msi/installer_property_lists.h"
#include "native/parameter_block.h"

namespace quorvex {
namespace {

using Properties = std::vector<NumberedProperty>;

// Numbers values from 1 in order, so {x, y} becomes {1, x}, {2, y}. The input is taken by value so
// that each text can be moved rather than copied.
Properties Numbered(std::vector<Text> values) {
  Properties properties;
  for (size_t i = 0; i < values.size(); ++i) properties.push_back({static_cast<int>(i) + 1, std::move(values[i])});
  return properties;
}

Text Path(const CommandContext& context, int n) { return PathParameter(context, n); }

// A registry key, value name or data reaches the installer only when the
// script computes it: the package holds the written text already.
Properties WriteRegistry(const CommandContext& context) {
  Properties properties;
  for (int n = 3; n <= 5; ++n) {
    // Parameters 3, 4 and 5 map to properties 1, 2 and 3. When only parameter 4 holds a "$", the
    // result is the single property numbered 2, so the numbers can have gaps.
    if (context.Parameter(n).find(u'$') != Text::npos) properties.push_back({n - 2, Path(context, n)});
  }
  return properties;
}

Properties Shortcut(const CommandContext& c) {
  return Numbered({ExpandPath(HeadOf(c.Parameter(3))), ExpandPath(HeadOf(c.Parameter(1))), Path(c, 5),
                   ExpandPath(HeadOf(c.Parameter(6)))});
}

Properties FileType(const CommandContext& c) {
  const std::vector<Text> fields = ParameterBlockFields(c);
  return Numbered({fields[0], fields[1], fields[2], fields[3], fields[4]});
}

// The service's texts as prepared for its record, passed path-expanded.
Properties InstallService(const CommandContext& c) {
  const std::vector<Text> fields = ParameterBlockFields(c);
  return Numbered({Path(c, 2), ExpandPath(fields[1]), ExpandPath(fields[2]), ExpandPath(fields[4]),
                   ExpandPath(fields[5]), Path(c, 13), Path(c, 14), Path(c, 15), ExpandPath(fields[3])});
}

// The installer's shortcut name: a short name of the first six characters,
// trimmed, with "~1", then "|" and the long name.
Text InstallerShortcutName(const Text& name) {
  // For example, "Tools  Extra" gives "Tools ", which is trimmed to "Tools", so the result is
  // "Tools~1|Tools  Extra". Spaces inside the first six characters stay, and any character up to
  // the space is trimmed from both ends.
  Text shortName = name.substr(0, 6);
  while (!shortName.empty() && shortName.back() <= u' ') shortName.pop_back();
  size_t start = 0;
  while (start < shortName.size() && shortName[start] <= u' ') ++start;
  return shortName.substr(start) + u"~1|" + name;
}

}  // namespace

std::vector<NumberedProperty> InstallerPropertyValues(const CommandContext& c) {
  const TextView command = c.command;
  if (command == u"Write Registry") return WriteRegistry(c);
  if (command == u"Create Folder" || command == u"Delete Files") return Numbered({Path(c, 1)});
  if (command == u"Copy/Move Local Files") return Numbered({Path(c, 1), Path(c, 3)});
  if (command == u"Edit INI File") return Numbered({Path(c, 1), Path(c, 4), Path(c, 5), Path(c, 6)});
  if (command == u"Set Environment") return Numbered({Path(c, 2)});
  if (command == u"Create Shortcut" || command == u"Advertised Shortcut") return Shortcut(c);
  if (command == u"Create File Type") return FileType(c);
  if (command == u"Install Files" || command == u"Install Assembly") return Numbered({Path(c, 3)});
  if (command == u"Install Service") return InstallService(c);
  if (command == u"Control Service") return Numbered({Path(c, 1), Path(c, 2)});
  if (command == u"Configure Service") return Numbered({Path(c, 1)});
  if (command == u"Install ODBC Driver") return Numbered({Path(c, 4)});
  return {};  // "Create ODBC DSN" and "Advertised File Type" pass only "A" + header
}

void RecordForInstaller(CommandContext& context) {
  const Text header = GetCommandHeader(context.image, context.lineIndex);
  // The action state is set only when a runner exists and knows this line; otherwise only the
  // installer properties are recorded.
  if (context.engine.runner != nullptr && context.lineIndex < context.engine.runner->actionStates.size()) {
    context.engine.runner->actionStates[context.lineIndex] = u"TRUE";
  }
  TInstallerPropertyLists& lists = InstallerPropertyLists();
  lists.RecordProperty(u"A" + header, u"TRUE");
  for (const NumberedProperty& property : InstallerPropertyValues(context)) {
    lists.RecordProperty(u"P" + header + u"_" + IntToText(property.number), property.value);
  }

  const TextView command = context.command;
  if (command == u"Create Shortcut" || command == u"Advertised Shortcut") {
    // The translation is keyed by the first shortcut property, the one taken from parameter 3.
    lists.ShortcutTranslations().push_back({u"P" + header + u"_1",
                                            InstallerShortcutName(LocalizedParameterAt(context, 2, 1)),
                                            LocalizedParameterAt(context, 4, 2)});
  } else if (command == u"Advertised File Type") {
    lists.FileTypeTranslations().push_back({context.Parameter(1), ExpandPath(LocalizedParameterAt(context, 1, 1)),
                                            ExpandPath(LocalizedParameterAt(context, 3, 2))});
  }
}

}  // namespace quorvex

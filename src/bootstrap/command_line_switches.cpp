#include "bootstrap/command_line_switches.h"

#include <array>
#include <optional>

namespace quorvex {
namespace {

// The flag switches match the whole argument, "/" or "-" and the name, in
// any letter case.
bool IsFlagSwitch(TextView argument, std::initializer_list<TextView> names) {
  if (argument.size() < 2 || (argument[0] != u'/' && argument[0] != u'-')) return false;
  for (TextView name : names) {
    if (EqualsIgnoreCase(argument.substr(1), name)) return true;
  }
  return false;
}

// A value switch matches an argument that holds one of its texts anywhere
// once lower-cased; its value is that lower-cased argument without its first
// three characters, whatever stands before the switch text.
std::optional<Text> ValueSwitch(const std::vector<Text>& arguments, std::initializer_list<TextView> texts) {
  for (const Text& argument : arguments) {
    Text lowered = LowerText(argument);
    for (TextView text : texts) {
      if (lowered.find(text) != Text::npos) return lowered.substr(3);
    }
  }
  return std::nullopt;
}

// NAME<separator>VALUE: the name before the first separator, upper-cased, and
// everything after it. An argument without a name gives no pair: a variable
// needs one.
void AddPair(TextView argument, char16_t separator, std::vector<std::pair<Text, Text>>& list) {
  const size_t at = argument.find(separator);
  if (at == TextView::npos || at == 0) return;
  list.emplace_back(UpperText(argument.substr(0, at)), Text(argument.substr(at + 1)));
}

Text FileNamePart(TextView path) {
  const size_t last = path.find_last_of(u"\\:");
  return Text(last == TextView::npos ? path : path.substr(last + 1));
}

}  // namespace

Text CommandLineTail(TextView commandLine) {
  if (!commandLine.empty() && commandLine[0] == u'"') {
    const size_t closing = commandLine.find(u'"', 1);
    // An unterminated quote swallows the whole line as the program name.
    if (closing == TextView::npos || closing + 2 > commandLine.size()) return Text();
    return Text(commandLine.substr(closing + 2));
  }
  const size_t space = commandLine.find(u' ');
  if (space == TextView::npos) return Text();
  return Text(commandLine.substr(space + 1));
}

CommandLineSwitches ParseCommandLineSwitches(const std::vector<Text>& arguments) {
  CommandLineSwitches switches;
  for (const Text& argument : arguments) {
    if (IsFlagSwitch(argument, {u"s", u"qn"})) switches.silent = true;
    if (IsFlagSwitch(argument, {u"update", u"updatesetup"})) switches.noSplash = true;
    if (argument.empty() || argument[0] == u'/' || argument[0] == u'-') continue;
    AddPair(argument, u'=', switches.lists.equalsList);
    AddPair(argument, u':', switches.lists.colonList);
  }

  if (auto value = ValueSwitch(arguments, {u"/l=", u"-l="})) switches.logPath = std::move(*value);
  if (auto value = ValueSwitch(arguments, {u"/p=", u"-p="})) switches.sourcesFolder = std::move(*value);
  if (auto value = ValueSwitch(arguments, {u"/g="})) {
    switches.groupPolicyValue = std::move(*value);
    switches.gpoPath = FolderPartWithBackslash(switches.groupPolicyValue);
  }
  if (auto value = ValueSwitch(arguments, {u"/m="})) {
    switches.wrapperPath = std::move(*value);
    switches.sfxPath = FolderPartWithBackslash(switches.wrapperPath);
    switches.sfxFile = FileNamePart(switches.wrapperPath);
  }
  return switches;
}

Text FolderPartWithBackslash(TextView path) {
  const size_t last = path.find_last_of(u"\\:");
  if (last == TextView::npos) return Text();
  Text folder(path.substr(0, last + 1));
  if (folder.back() != u'\\') folder += u'\\';
  return folder;
}

}  // namespace quorvex

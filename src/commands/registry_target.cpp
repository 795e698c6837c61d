/*
 * Parses the registry parameters shared by the commands. SplitRegistryTarget cuts the target at
 * the first "|", and ParseRegistryRoot accepts only 0 to 4. RegistryKeyPathOf combines root,
 * remote computer and key name, and fails only on a bad root.
 */
#include "commands/registry_target.h"

#include "engine/variables.h"

namespace quorvex {

RegistryTarget SplitRegistryTarget(TextView text) {
  const size_t bar = text.find(u'|');
  // Without a bar, the whole text is the first part and the computer is empty.
  if (bar == TextView::npos) return RegistryTarget{Text(text), Text()};
  return RegistryTarget{Text(text.substr(0, bar)), Text(text.substr(bar + 1))};
}

std::optional<RegistryRoot> ParseRegistryRoot(TextView rootText) {
  int32_t number = -1;
  if (!ParseInt32(rootText, number) || number < 0 || number > 4) return std::nullopt;
  return static_cast<RegistryRoot>(number);
}

Text RemoteComputerName(TextView rootText, TextView computer) {
  // For root "2" and computer "srv", the name becomes "\\srv". Any other root ignores the
  // computer.
  if (computer.empty() || (rootText != u"2" && rootText != u"3")) return Text();
  Text name = ExpandVariables(computer);
  if (name.empty()) return name;
  if (name.rfind(u"\\\\", 0) != 0) name.insert(0, u"\\\\");
  return name;
}

Text RegistryKeyName(TextView key) {
  // Only one leading backslash is dropped, so "\Software" becomes "Software".
  if (!key.empty() && key.front() == u'\\') key.remove_prefix(1);
  return Text(key);
}

std::optional<RegistryKeyPath> RegistryKeyPathOf(TextView rootText, TextView computer, TextView key) {
  const std::optional<RegistryRoot> root = ParseRegistryRoot(rootText);
  if (!root) return std::nullopt;
  return RegistryKeyPath{*root, RemoteComputerName(rootText, computer), RegistryKeyName(key)};
}

}  // namespace quorvex

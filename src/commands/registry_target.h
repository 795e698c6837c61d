// The parameters every registry command shares: the target text (a first
// part and an optional computer, split at the first "|"), the root number and
// the rule that decides whether the computer is used.
#pragma once

#include <optional>

#include "commands/registry_access.h"
#include "platform/text.h"

namespace quorvex {

struct RegistryTarget {
  Text first;     // the result variable, or for "Delete Registry" the root number
  Text computer;  // as written, "" when there is no "|"
};

RegistryTarget SplitRegistryTarget(TextView text);

// The root of a root number 0 to 4; nothing for any other text.
std::optional<RegistryRoot> ParseRegistryRoot(TextView rootText);

// The computer whose registry the command opens: "" (this computer) unless
// rootText is exactly "2" or "3", the roots a remote connection offers;
// otherwise computer expanded, with "\\" put in front when missing.
Text RemoteComputerName(TextView rootText, TextView computer);

// The key path as the registry takes it: a leading backslash marks the path
// as starting at the root and is dropped.
Text RegistryKeyName(TextView key);

// The key to work on, or nothing when rootText names no root.
std::optional<RegistryKeyPath> RegistryKeyPathOf(TextView rootText, TextView computer, TextView key);

}  // namespace quorvex

// The entries that register an installed product with the system's list of
// installed programs: the values of the uninstall entry named by the title,
// the command of the entry named by the product code, and the version
// numbers both carry. Plain data, written by the Windows part.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace quorvex {

inline constexpr TextView kUninstallKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

struct VersionNumbers {
  uint32_t major = 0;
  uint32_t minor = 0;
  bool operator==(const VersionNumbers&) const = default;
};

// "VersionMajor" is the number before the first ".", "VersionMinor" the one
// between the first and the second; a missing part is 0, and so is a part
// that is not a decimal number that fits in 32 bits, so a version text
// never leaves the registration half written.
VersionNumbers ParseVersionNumbers(TextView version);

struct RegistrationValue {
  Text name;
  bool isNumber = false;
  Text text;
  uint32_t number = 0;
  bool operator==(const RegistrationValue&) const = default;
};

struct UninstallEntryFacts {
  Text cacheFolder;     // the engine cache folder, ending with a backslash
  Text executableName;  // the setup executable's file name
  Text title;
  Text publisher, contact, helpLink, updateLink, comments, version;
  Text installLocation;
  uint64_t installedBytes = 0;  // the size of the installed selection
};

// The values of the uninstall entry named by the title, in the order they
// are written. Besides the entries every installed product carries, it
// gives "EstimatedSize" (KiB, rounded up) for the programs list's size
// column, "NoModify" 0 (the modify command runs the maintenance path) and
// "NoRepair" 1 (repair is one of the choices of that path).
std::vector<RegistrationValue> UninstallEntryValues(const UninstallEntryFacts& facts);

// The "UninstallString" of the entry named by the product code: the cached
// setup executable's path in double quotes, so a path with spaces runs that
// program and no other.
Text ProductCodeUninstallString(TextView cacheFolder, TextView executableBaseName);

}  // namespace quorvex

/*
 * Builds the values that register a product in the system's programs list, as plain data with no
 * registry calls. ParseVersionNumbers turns the version text into the major and minor numbers.
 * UninstallEntryValues joins the cache folder and executable name into the icon, uninstall and
 * modify commands, and adds the facts, the two version numbers and the size in KiB.
 * ProductCodeUninstallString gives the quoted command for the entry named by the product code.
 */
#include "native/uninstall_entry.h"

#include <limits>

namespace quorvex {
namespace {

// Any part that is empty, has a non-digit, or exceeds 32 bits becomes 0. For example, "12" is 12,
// "1a" is 0 and "4294967296" is 0.
uint32_t PartNumber(TextView part) {
  if (part.empty()) return 0;
  uint64_t value = 0;
  for (const char16_t c : part) {
    if (c < u'0' || c > u'9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - u'0');
    // The bound is checked after each digit, so value stays at most UINT32_MAX*10+9 and cannot
    // overflow 64 bits.
    if (value > std::numeric_limits<uint32_t>::max()) return 0;
  }
  return static_cast<uint32_t>(value);
}

RegistrationValue TextValue(TextView name, TextView text) { return RegistrationValue{Text(name), false, Text(text), 0}; }

RegistrationValue NumberValue(TextView name, uint32_t number) { return RegistrationValue{Text(name), true, {}, number}; }

uint32_t KibibytesRoundedUp(uint64_t bytes) {
  // Rounds up, so any partial KiB counts as a whole one. For example, 1025 bytes gives 2, 1024
  // gives 1 and 0 gives 0.
  const uint64_t kib = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
  // A size past 32 bits is clamped to UINT32_MAX instead of wrapping.
  return kib > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(kib);
}

}  // namespace

VersionNumbers ParseVersionNumbers(TextView version) {
  const size_t firstDot = version.find(u'.');
  // With no dot the whole text is the major number. For example, "7" gives {7, 0}.
  if (firstDot == TextView::npos) return VersionNumbers{PartNumber(version), 0};
  const TextView rest = version.substr(firstDot + 1);
  const size_t secondDot = rest.find(u'.');
  // Anything after a second dot is ignored. For example, "1.2.3" gives {1, 2}, and "1.x" gives {1,
  // 0}.
  return VersionNumbers{PartNumber(version.substr(0, firstDot)),
                        PartNumber(secondDot == TextView::npos ? rest : rest.substr(0, secondDot))};
}

std::vector<RegistrationValue> UninstallEntryValues(const UninstallEntryFacts& facts) {
  // Plain concatenation, which relies on cacheFolder ending with a backslash.
  const Text executable = facts.cacheFolder + facts.executableName;
  const VersionNumbers version = ParseVersionNumbers(facts.version);
  return {
      TextValue(u"DisplayIcon", executable),
      TextValue(u"DisplayName", facts.title),
      TextValue(u"UninstallString", u"\"" + executable + u"\" REMOVE=TRUE MODIFY=FALSE"),
      TextValue(u"ModifyPath", executable),
      TextValue(u"Publisher", facts.publisher),
      TextValue(u"Contact", facts.contact),
      TextValue(u"HelpLink", facts.helpLink),
      TextValue(u"URLUpdateInfo", facts.updateLink),
      TextValue(u"Comments", facts.comments),
      TextValue(u"DisplayVersion", facts.version),
      NumberValue(u"VersionMajor", version.major),
      NumberValue(u"VersionMinor", version.minor),
      TextValue(u"InstallLocation", facts.installLocation),
      NumberValue(u"EstimatedSize", KibibytesRoundedUp(facts.installedBytes)),
      NumberValue(u"NoModify", 0),
      NumberValue(u"NoRepair", 1),
  };
}

// The base name gets ".exe" here, and nothing follows the closing quote.
Text ProductCodeUninstallString(TextView cacheFolder, TextView executableBaseName) {
  return u"\"" + Text(cacheFolder) + Text(executableBaseName) + u".exe\"";
}

}  // namespace quorvex

/*
 * Converts version quadruples to and from dotted decimal text, each part held as an unsigned
 * 32-bit number.
 */
#include "commands/version_quadruple.h"

#include <array>
#include <limits>
#include <optional>

#include "engine/engine_error.h"

namespace quorvex {
namespace {

// Accepts only decimal numbers from 0 to 4294967295. Parsing through 64 bits lets negative and
// too-large values be caught instead of wrapping.
std::optional<uint32_t> PartNumber(TextView part) {
  int64_t value = 0;
  if (!ParseInt64(part, value) || value < 0 || value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return static_cast<uint32_t>(value);
}

}  // namespace

Text VersionText(const VersionQuadruple& version) {
  return IntToText(version.major) + u"." + IntToText(version.minor) + u"." + IntToText(version.release) + u"." +
         IntToText(version.build);
}

VersionQuadruple ParseVersionText(TextView text) {
  std::array<uint32_t, 4> parts{};
  size_t index = 0;
  for (size_t dot; (dot = text.find(u'.')) != TextView::npos; text.remove_prefix(dot + 1)) {
    const std::optional<uint32_t> part = PartNumber(text.substr(0, dot));
    if (!part) throw EConvertError::NotAnInteger(text.substr(0, dot));
    // Parts after the fourth are still checked above; they are just not stored.
    if (index < parts.size()) parts[index++] = *part;
  }
  if (index < parts.size()) parts[index] = PartNumber(text).value_or(0);
  return VersionQuadruple{parts[0], parts[1], parts[2], parts[3]};
}

}  // namespace quorvex

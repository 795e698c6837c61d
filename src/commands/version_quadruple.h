// Version quadruples: the four numbers (major, minor, release, build) of a
// file version, as "Get File Version" shows them and "Check File Version"
// compares them.
#pragma once

#include <compare>
#include <cstdint>

#include "platform/text.h"

namespace quorvex {

struct VersionQuadruple {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t release = 0;
  uint32_t build = 0;

  // Part by part from major to build, as unsigned numbers.
  auto operator<=>(const VersionQuadruple&) const = default;
};

// "major.minor.release.build" in decimal.
Text VersionText(const VersionQuadruple& version);

// Parses a version text part by part: while the text holds a ".", the digits
// before the first "." are the next part and parsing goes on after it; the
// rest (no "." left) is the next part, 0 when it is not a number. Missing
// parts are 0; parts after the fourth are checked but not kept. A part
// before the last "." that is not an unsigned 32-bit decimal number is a
// malformed script value: EConvertError.
VersionQuadruple ParseVersionText(TextView text);

}  // namespace quorvex

/*
 * Maps script numbers to restore point type codes and status codes to short texts. It also cuts a
 * description to a byte budget, measured by a caller-given encoder.
 */
#include "commands/restore_point_rules.h"

namespace quorvex {

std::optional<uint32_t> RestorePointType(int32_t number) {
  // Script numbers are not the system codes: e.g. 1 maps to 12 and 2 maps to 1.
  switch (number) {
    case 0: return 0;   // application install
    case 1: return 12;  // settings change
    case 2: return 1;   // application uninstall
    case 3: return 10;  // device driver install
    default: return std::nullopt;
  }
}

Text RestorePointStatusText(uint32_t status) {
  switch (status) {
    case 0: return Text();
    case 10: return u"SAFEMODE";
    case 13: return u"SEQUENCE";
    case 80: return u"FILERENAME";
    case 112: return u"DISKFULL";
    case 1058: return u"DISABLED";
    case 1359: return u"INTERNAL";
    case 1460: return u"TIMEOUT";
    default: return u"UNKNOWN";
  }
}

Text CutToEncodedCapacity(TextView description, size_t capacity, const std::function<size_t(TextView)>& encodedBytes) {
  if (capacity == 0) return Text();
  // A description whose encoding is already below capacity is returned whole.
  if (encodedBytes(description) < capacity) return Text(description);
  // Grow one character at a time; a high surrogate goes with its partner.
  size_t fits = 0;
  size_t at = 0;
  while (at < description.size()) {
    size_t next = at + 1;
    // A high surrogate followed by a low one makes a step of two units, so a pair is kept or
    // dropped as a whole; a lone surrogate is a step of one.
    if (description[at] >= 0xD800 && description[at] <= 0xDBFF && next < description.size() &&
        description[next] >= 0xDC00 && description[next] <= 0xDFFF) {
      ++next;
    }
    // The loop stops at the first longer start that no longer fits; e.g. with capacity 64 and one
    // byte per character, 63 characters are kept.
    if (encodedBytes(description.substr(0, next)) >= capacity) break;
    fits = next;
    at = next;
  }
  return Text(description.substr(0, fits));
}

}  // namespace quorvex

/*
 * Turns the compress command's parameters into the archive library's codes, splits "|" lists and
 * builds the progress line. ArchiveTypeCode and UpdateModeCode fall back to a previous value on
 * unusable input. TakeCompressCodes writes both results back into the caller's persistent codes,
 * so a later call that leaves a setting out keeps the one stored before. ArchiveProgressPercent
 * gets an exact integer percent from HundredthsDone and shifts it into 1 to 100.
 */
#include "commands/archive_command_rules.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "media/entry_list.h"

namespace quorvex {

namespace {

// The library's codes for the script's archive types 0 to 6.
constexpr int32_t kArchiveTypeCodes[] = {0, 5, 4, 6, 130, 132, 1};

constexpr int32_t kUpdateCreate = 2;
constexpr int32_t kUpdateAdd = 0;
constexpr int32_t kUpdateFreshen = 1;

// The message the percent is followed by.
constexpr TextView kPercentComplete = u"% complete";

// done * 100 / total, exact for every 64-bit count: the remainder's two
// decimal digits are found by long division, without forming done * 100.
uint64_t HundredthsDone(uint64_t done, uint64_t total) {
  // Requires total above zero. The cap also keeps done / total * 100 at or below 9900.
  if (done / total >= 100) return 100;
  uint64_t hundredths = done / total * 100;
  uint64_t remainder = done % total;
  for (const uint64_t weight : {10u, 1u}) {
    // remainder * 10 = digit * total + next, adding remainder ten times
    // modulo total.
    uint64_t digit = 0;
    uint64_t next = 0;
    for (int i = 0; i < 10; ++i) {
      // Tests whether next + remainder would reach total without forming that sum. Because
      // remainder < total, the right side is never zero. Example for done 1 of total 3: both
      // digits come out as 3, giving 33.
      if (next >= total - remainder) {
        next -= total - remainder;
        ++digit;
      } else {
        next += remainder;
      }
    }
    hundredths += digit * weight;
    remainder = next;
  }
  return hundredths;
}

}  // namespace

int32_t ArchiveTypeCode(TextView scriptType, int32_t previous) {
  int32_t type = 0;
  // Text that does not parse, or a type outside 0 to 6, keeps previous instead of indexing past
  // the table.
  if (!ParseInt32(scriptType, type) || type < 0 || type >= static_cast<int32_t>(std::size(kArchiveTypeCodes))) {
    return previous;
  }
  return kArchiveTypeCodes[type];
}

int32_t UpdateModeCode(bool create, bool add, bool freshen, int32_t previous) {
  int32_t mode = previous;
  if (create) mode = kUpdateCreate;
  if (add) mode = kUpdateAdd;
  if (freshen) mode = kUpdateFreshen;
  return mode;
}

CompressCodes TakeCompressCodes(CompressCodes& persistent, TextView scriptType, bool create, bool add, bool freshen) {
  persistent.archiveType = ArchiveTypeCode(scriptType, persistent.archiveType);
  persistent.updateMode = UpdateModeCode(create, add, freshen, persistent.updateMode);
  return persistent;
}

std::vector<Text> SplitBarList(TextView list) {
  std::vector<Text> items;
  size_t start = 0;
  // Using <= lets the last item without a trailing bar be taken; min turns npos into the end. For
  // "a||b|", the result is "a" and "b". Empty text gives no items.
  while (start <= list.size()) {
    const size_t bar = std::min(list.find(u'|', start), list.size());
    if (bar > start) items.emplace_back(list.substr(start, bar - start));
    start = bar + 1;
  }
  return items;
}

int64_t ArchiveProgressPercent(uint64_t done, uint64_t total) {
  if (total == 0) return 1;
  // Capping at 99 before adding one keeps every result within 1 to 100: 0 done shows 1, and
  // everything done shows 100.
  return static_cast<int64_t>(std::min<uint64_t>(HundredthsDone(done, total), 99) + 1);
}

Text ArchiveProgressText(TextView itemPath, int64_t percent, bool withItemName) {
  Text text;
  if (withItemName) text = NameOfPath(itemPath) + u", ";
  return text + IntToText(percent) + Text(kPercentComplete);
}

}  // namespace quorvex

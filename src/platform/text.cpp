/*
 * Converts UTF-16 engine text to and from UTF-8, compares and searches it without case through a
 * per-unit mapping table, hashes it and parses decimal integers. Case folding is a single unit at
 * a time, so all case-insensitive helpers here agree with LowerUnit. Malformed UTF-8 and unpaired
 * surrogates turn into U+FFFD rather than failing.
 */
#include "platform/text.h"

#include <limits>

namespace quorvex {
namespace {

#include "platform/case_mapping_table.inc"

constexpr char16_t kReplacementCharacter = 0xFFFD;

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    // Example: U+00E9 becomes C3 A9.
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

void AppendUtf16(Text& out, uint32_t code) {
  if (code < 0x10000) {
    out.push_back(static_cast<char16_t>(code));
  } else {
    // Example: U+1F600 minus 0x10000 is 0xF600, giving D83D then DE00.
    code -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
  }
}

template <typename Integer>
bool ParseSignedDecimal(TextView text, Integer& value) {
  size_t position = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) {
    negative = text[0] == u'-';
    position = 1;
  }
  if (position == text.size()) return false;
  // Accumulate towards the negative end, which holds one more value.
  Integer result = 0;
  constexpr Integer kMin = std::numeric_limits<Integer>::min();
  for (; position < text.size(); ++position) {
    const char16_t unit = text[position];
    if (unit < u'0' || unit > u'9') return false;
    const Integer digit = unit - u'0';
    // Rejects before result*10-digit would drop below kMin. For int32 after 214748364, digit 8
    // passes since (kMin+8)/10 is -214748364, but digit 9 fails against -214748363.
    if (result < (kMin + digit) / 10) return false;
    result = result * 10 - digit;
  }
  if (!negative) {
    // For example, 2147483648 without a minus reaches kMin and has no positive form in int32.
    if (result == kMin) return false;
    result = -result;
  }
  value = result;
  return true;
}

}  // namespace

char16_t LowerUnit(char16_t unit) {
  if (unit < 0x80) return (unit >= u'A' && unit <= u'Z') ? unit + 32 : unit;
  // Two-level table: the high byte picks a block and the low byte a delta added to the unit,
  // wrapping in char16_t.
  return static_cast<char16_t>(unit + kLowerBlockDelta[kLowerBlockIndex[unit >> 8]][unit & 0xFF]);
}

char16_t UpperUnit(char16_t unit) {
  if (unit < 0x80) return (unit >= u'a' && unit <= u'z') ? unit - 32 : unit;
  return static_cast<char16_t>(unit + kUpperBlockDelta[kUpperBlockIndex[unit >> 8]][unit & 0xFF]);
}

Text LowerText(TextView text) {
  Text result(text);
  for (char16_t& unit : result) unit = LowerUnit(unit);
  return result;
}

Text UpperText(TextView text) {
  Text result(text);
  for (char16_t& unit : result) unit = UpperUnit(unit);
  return result;
}

bool EqualsIgnoreCase(TextView left, TextView right) {
  if (left.size() != right.size()) return false;
  for (size_t i = 0; i < left.size(); ++i) {
    // Equal units skip the mapping.
    if (left[i] != right[i] && LowerUnit(left[i]) != LowerUnit(right[i])) return false;
  }
  return true;
}

bool StartsWithIgnoreCase(TextView text, TextView prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

size_t FindIgnoreCase(TextView text, TextView needle, size_t from) {
  // An empty needle is found at from itself, if from is within the text.
  if (needle.empty()) return from <= text.size() ? from : TextView::npos;
  if (needle.size() > text.size()) return TextView::npos;
  const char16_t first = LowerUnit(needle[0]);
  for (size_t i = from; i + needle.size() <= text.size(); ++i) {
    // The first unit is checked before the full comparison.
    if (LowerUnit(text[i]) == first && EqualsIgnoreCase(text.substr(i, needle.size()), needle)) return i;
  }
  return TextView::npos;
}

Text ReplaceAllIgnoreCase(TextView text, TextView pattern, TextView replacement) {
  if (pattern.empty()) return Text(text);
  Text result;
  size_t start = 0;
  for (size_t found = FindIgnoreCase(text, pattern); found != TextView::npos;
       found = FindIgnoreCase(text, pattern, start)) {
    result.append(text.substr(start, found - start)).append(replacement);
    // The search resumes after the match, so matches never overlap and inserted text is not
    // searched: aaa with pattern aa gives the replacement followed by a.
    start = found + pattern.size();
  }
  result.append(text.substr(start));
  return result;
}

Text ReplaceAll(TextView text, TextView pattern, TextView replacement) {
  if (pattern.empty()) return Text(text);
  Text result;
  size_t start = 0;
  for (size_t found = text.find(pattern); found != TextView::npos; found = text.find(pattern, start)) {
    result.append(text.substr(start, found - start)).append(replacement);
    start = found + pattern.size();
  }
  result.append(text.substr(start));
  return result;
}

uint32_t ElfHashIgnoreCase(TextView key) {
  uint32_t hash = 0;
  for (char16_t unit : key) {
    hash = (hash << 4) + LowerUnit(unit);
    const uint32_t high = hash & 0xF0000000u;
    // The top nibble is folded into bits 4 to 7 and cleared, so the hash stays below 2^28.
    if (high != 0) hash = (hash ^ (high >> 24)) & ~high;
  }
  return hash;
}

uint32_t ElfHash(TextView key) {
  uint32_t hash = 0;
  for (char16_t unit : key) {
    hash = (hash << 4) + unit;
    const uint32_t high = hash & 0xF0000000u;
    if (high != 0) hash = (hash ^ (high >> 24)) & ~high;
  }
  return hash;
}

uint64_t FastHashIgnoreCase(TextView key) {
  uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a
  for (char16_t unit : key) {
    hash ^= LowerUnit(unit);
    hash *= 0x100000001B3ull;
  }
  // Folds the high bits into the low ones.
  return hash ^ (hash >> 29);
}

Text Utf8ToText(std::string_view utf8) {
  Text out;
  // A UTF-8 string never has fewer bytes than its UTF-16 form has units.
  out.reserve(utf8.size());
  size_t i = 0;
  const size_t size = utf8.size();
  while (i < size) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    int length = 0;
    uint32_t code = 0;
    uint32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, minimum = 0x10000;
    }
    int taken = 1;
    bool valid = length != 0;
    for (; valid && taken < length; ++taken) {
      // A sequence cut short by the end of the input is invalid.
      if (i + taken >= size) {
        valid = false;
        break;
      }
      const unsigned char next = static_cast<unsigned char>(utf8[i + taken]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are refused. For example, C0 80 decodes
    // to 0, below the minimum 0x80.
    if (valid && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) valid = false;
    if (valid) {
      AppendUtf16(out, code);
      i += length;
    } else {
      out.push_back(kReplacementCharacter);
      // One U+FFFD replaces the lead and the continuation bytes consumed so far. A stray
      // continuation byte or lead F8 and above consumes just one byte.
      i += taken > 0 ? taken : 1;
    }
  }
  return out;
}

std::string TextToUtf8(TextView text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Example: D83D DE00 combine to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = kReplacementCharacter;  // an unpaired surrogate has no UTF-8 form
    }
    AppendUtf8(out, code);
  }
  return out;
}

Text AsciiText(std::string_view ascii) { return Text(ascii.begin(), ascii.end()); }

bool ParseInt32(TextView text, int32_t& value) { return ParseSignedDecimal(text, value); }
bool ParseInt64(TextView text, int64_t& value) { return ParseSignedDecimal(text, value); }

// Same syntax as ParseInt64 without the range check, so a twenty-digit number is accepted here but
// not there.
bool IsIntegerText(TextView text) {
  size_t position = (!text.empty() && (text[0] == u'+' || text[0] == u'-')) ? 1 : 0;
  if (position == text.size()) return false;
  for (; position < text.size(); ++position) {
    if (text[position] < u'0' || text[position] > u'9') return false;
  }
  return true;
}

Text IntToText(int64_t value) {
  const std::string digits = std::to_string(value);
  return Text(digits.begin(), digits.end());
}

}  // namespace quorvex

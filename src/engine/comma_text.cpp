/*
 * Converts a list of items into one line of comma text and back. EncodeCommaText quotes only the
 * items that need it. DecodeCommaText reads quoted and unquoted items, skipping blanks around each
 * item and each delimiter.
 */
#include "engine/comma_text.h"

namespace quorvex {
namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kDelimiter = u',';

// Every unit up to U+0020 counts as blank: spaces, tabs, line breaks and the other control
// characters.
bool IsBlank(char16_t unit) { return unit <= u' '; }

bool NeedsQuotes(TextView item) {
  for (char16_t unit : item) {
    if (IsBlank(unit) || unit == kQuote || unit == kDelimiter) return true;
  }
  return false;
}

// Reads a quoted item starting at the opening quote; a doubled quote inside
// stands for one quote. Without a closing quote the item runs to the end.
Text ReadQuoted(TextView text, size_t& position) {
  Text item;
  ++position;
  while (position < text.size()) {
    const char16_t unit = text[position++];
    if (unit != kQuote) {
      item.push_back(unit);
    } else if (position < text.size() && text[position] == kQuote) {
      item.push_back(kQuote);
      ++position;
    } else {
      break;
    }
  }
  return item;
}

void SkipBlanks(TextView text, size_t& position) {
  while (position < text.size() && IsBlank(text[position])) ++position;
}

}  // namespace

Text EncodeCommaText(const std::vector<Text>& items) {
  // An empty list and a list of one empty item would both encode as nothing. The two quotes keep
  // them apart, and decoding "" gives back one empty item.
  if (items.size() == 1 && items[0].empty()) return u"\"\"";
  Text result;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) result.push_back(kDelimiter);
    const Text& item = items[i];
    if (!NeedsQuotes(item)) {
      result.append(item);
      continue;
    }
    result.push_back(kQuote);
    for (char16_t unit : item) {
      // Example: the item a"b is written as "a""b", and ReadQuoted turns the doubled quote back
      // into one.
      if (unit == kQuote) result.push_back(kQuote);
      result.push_back(unit);
    }
    result.push_back(kQuote);
  }
  return result;
}

std::vector<Text> DecodeCommaText(TextView text) {
  std::vector<Text> items;
  size_t position = 0;
  SkipBlanks(text, position);
  while (position < text.size()) {
    if (text[position] == kQuote) {
      items.push_back(ReadQuoted(text, position));
    } else {
      const size_t start = position;
      while (position < text.size() && !IsBlank(text[position]) && text[position] != kDelimiter) ++position;
      items.emplace_back(text.substr(start, position - start));
    }
    SkipBlanks(text, position);
    if (position < text.size() && text[position] == kDelimiter) {
      // Example: "a," gives a and then an empty item, and ",," gives three empty items, because an
      // unquoted item may be empty.
      if (position + 1 == text.size()) items.emplace_back();  // a trailing delimiter ends with an empty item
      ++position;
      SkipBlanks(text, position);
    }
  }
  return items;
}

}  // namespace quorvex

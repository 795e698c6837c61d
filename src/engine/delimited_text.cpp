/*
 * Joins a list of texts into one "|"-separated text, quoting each item that needs it.
 */
#include "engine/delimited_text.h"

namespace quorvex {
namespace {

constexpr char16_t kDelimiter = u'|';
constexpr char16_t kQuote = u'"';

bool NeedsQuotes(TextView item) {
  for (const char16_t unit : item) {
    if (unit <= u' ' || unit == kQuote || unit == kDelimiter) return true;
  }
  return false;
}

void AppendQuoted(Text& result, TextView item) {
  result += kQuote;
  for (const char16_t unit : item) {
    // Doubling inner quotes turns a"b into "a""b".
    if (unit == kQuote) result += kQuote;
    result += unit;
  }
  result += kQuote;
}

}  // namespace

Text JoinDelimitedText(const std::vector<Text>& items) {
  Text result;
  for (size_t i = 0; i < items.size(); ++i) {
    // An empty item needs no quotes, so {a, , b} becomes a||b.
    if (i > 0) result += kDelimiter;
    if (NeedsQuotes(items[i])) {
      AppendQuoted(result, items[i]);
    } else {
      result += items[i];
    }
  }
  return result;
}

}  // namespace quorvex

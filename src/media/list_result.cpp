#include "media/list_result.h"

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

Text Quoted(TextView item) {
  Text quoted(1, kQuote);
  for (const char16_t unit : item) {
    if (unit == kQuote) quoted += kQuote;
    quoted += unit;
  }
  quoted += kQuote;
  return quoted;
}

}  // namespace

Text FormatListResult(const std::vector<Text>& paths) {
  if (paths.size() == 1 && paths.front().empty()) return Text(2, kQuote);
  Text result;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) result += kDelimiter;
    result += NeedsQuotes(paths[i]) ? Quoted(paths[i]) : paths[i];
  }
  return result;
}

Text FormatListError(TextView errorText) { return u"#ERROR\\" + Text(errorText); }

}  // namespace quorvex

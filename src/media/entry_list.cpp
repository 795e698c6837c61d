#include "media/entry_list.h"

#include <algorithm>
#include <unordered_set>

namespace quorvex {

namespace {

bool IsDelimiter(char16_t unit) { return unit == u'\\' || unit == u':'; }

size_t LastDelimiter(TextView path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsDelimiter(path[i - 1])) return i - 1;
  }
  return TextView::npos;
}

}  // namespace

Text BuildEntryString(TextView path) {
  const Text parent = FolderOfPath(path);
  Text entry;
  if (!parent.empty() && parent.back() == u'\\') {
    // A file in a root ("C:\", "\") keeps its single backslash.
    entry = parent;
  } else {
    entry = WithTrailingBackslash(FolderOfPath(parent));
    entry += NameOfPath(parent);
    entry += u'\\';
  }
  entry += NameOfPath(path);
  const size_t wildcard = entry.find(u"*.*");
  if (wildcard == Text::npos) return entry;
  return entry.substr(0, wildcard) + u"*" + entry.substr(wildcard + 3);
}

bool RemoveDuplicateEntries(std::vector<Text>& entries) {
  // Walk from the end so the last occurrence of each name is the one kept.
  std::unordered_set<Text> seen;
  std::vector<Text> keptReversed;
  keptReversed.reserve(entries.size());
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    Text key = LowerText(*it);
    if (seen.insert(key).second) keptReversed.push_back(std::move(key));
  }
  if (keptReversed.size() == entries.size()) return false;
  entries = std::move(keptReversed);
  return true;
}

Text FolderOfPath(TextView path) {
  size_t end = LastDelimiter(path);
  if (end == TextView::npos) return Text();
  // "C:\name" and "\name" keep their root backslash; "dir\name" drops it.
  if (end > 0 && path[end] == u'\\' && !IsDelimiter(path[end - 1])) return Text(path.substr(0, end));
  return Text(path.substr(0, end + 1));
}

Text WithTrailingBackslash(TextView folder) {
  Text result(folder);
  if (result.empty() || result.back() != u'\\') result += u'\\';
  return result;
}

Text NameOfPath(TextView path) {
  const size_t delimiter = LastDelimiter(path);
  return Text(delimiter == TextView::npos ? path : path.substr(delimiter + 1));
}

}  // namespace quorvex

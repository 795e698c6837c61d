/*
 * Decides which archive items an extraction selects, and which items lie below link items. The
 * constructor normalises each entry and sorts it into a case-folded literal table or a wildcard
 * list. Each entry carries a used flag, and a running count of unused entries lets AllUsed answer
 * without scanning. Select tests one item path against both kinds and marks whatever matched.
 * LinkFolders keeps folded link paths and tests only the strict folder prefixes of a path.
 */
#include "archive/entry_selection.h"

#include "archive/item_names.h"

namespace quorvex::archive {
namespace {

bool HasWildcard(std::wstring_view pattern) { return pattern.find_first_of(L"*?") != std::wstring_view::npos; }

}  // namespace

EntrySelection::EntrySelection(const std::vector<std::wstring>& entries) {
  for (const std::wstring& entry : entries) {
    std::wstring pattern = NormalizeEntry(entry);
    if (pattern.empty()) continue;
    if (HasWildcard(pattern)) {
      wildcards_.push_back(std::move(pattern));
      wildcardUsed_.push_back(false);
      ++unusedWildcards_;
    } else if (literals_.emplace(FoldedName(pattern), false).second) {
      // Entries that differ only in case are one name: the first item that
      // matches uses them all.
      ++unusedLiterals_;
    }
  }
}

bool EntrySelection::Select(std::wstring_view itemPath) {
  bool selected = false;
  if (!literals_.empty()) {
    // folded_ is reused across calls, so its buffer persists instead of being reallocated for each
    // item.
    FoldNameInto(itemPath, folded_);
    const std::wstring_view path = folded_;
    // The item itself, then each folder it lies in, cut where EntryMatches
    // cuts: at every backslash but one in front.
    for (size_t length = path.size();;) {
      const auto found = literals_.find(path.substr(0, length));
      if (found != literals_.end()) {
        selected = true;
        if (!found->second) {
          found->second = true;
          --unusedLiterals_;
        }
      }
      // Steps back to the previous backslash. The loop stops at npos, or at position 0 so that a
      // leading backslash never yields an empty prefix. For example "a\b\c" tries "a\b\c", then
      // "a\b", then "a", then stops.
      const size_t separator = path.find_last_of(L'\\', length == 0 ? 0 : length - 1);
      if (separator == std::wstring_view::npos || separator == 0) break;
      length = separator;
    }
  }
  for (size_t i = 0; i < wildcards_.size(); ++i) {
    if (!EntryMatches(wildcards_[i], itemPath)) continue;
    selected = true;
    if (!wildcardUsed_[i]) {
      wildcardUsed_[i] = true;
      --unusedWildcards_;
    }
  }
  return selected;
}

void LinkFolders::Add(std::wstring_view relative) { folders_.insert(FoldedName(relative)); }

bool LinkFolders::ContainsFolderOf(std::wstring_view relative) const {
  if (folders_.empty()) return false;
  const std::wstring folded = FoldedName(relative);
  // Each prefix ending just before a backslash is a folder that contains relative; relative itself
  // is never tested. For example "x\y\z" tests "x" and "x\y".
  for (size_t separator = folded.find(L'\\'); separator != std::wstring::npos;
       separator = folded.find(L'\\', separator + 1)) {
    if (folders_.find(std::wstring_view(folded).substr(0, separator)) != folders_.end()) return true;
  }
  return false;
}

}  // namespace quorvex::archive

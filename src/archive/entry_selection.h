// Selecting archive items by entries, and finding items below link items,
// at a cost per item that does not grow with the number of entries or links.
// The engine extracts a whole archive by naming every item it listed, so an
// extraction may bring thousands of entries for thousands of items.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorvex::archive {

struct FoldedNameHash {
  using is_transparent = void;
  size_t operator()(std::wstring_view name) const { return std::hash<std::wstring_view>{}(name); }
};

// The entries of one call. Entries without '*' or '?' are kept as
// case-folded names in a hash table, and an item costs one look-up per
// folder level of its path; entries with wildcards are matched one by one
// with EntryMatches. Either way an item is selected exactly when
// EntryMatches would select it.
class EntrySelection {
 public:
  // Entries are normalised with NormalizeEntry; empty ones are dropped.
  explicit EntrySelection(const std::vector<std::wstring>& entries);

  // No usable entry was given.
  bool empty() const { return literals_.empty() && wildcards_.empty(); }

  // True when the item's path, or a folder it lies in, matches an entry;
  // every entry that matches is marked used.
  bool Select(std::wstring_view itemPath);

  // Every entry matched at least one item.
  bool AllUsed() const { return unusedLiterals_ == 0 && unusedWildcards_ == 0; }

 private:
  // Folded name -> whether it matched an item yet.
  std::unordered_map<std::wstring, bool, FoldedNameHash, std::equal_to<>> literals_;
  size_t unusedLiterals_ = 0;
  std::vector<std::wstring> wildcards_;
  std::vector<bool> wildcardUsed_;
  size_t unusedWildcards_ = 0;
  std::wstring folded_;  // the item path being selected, folded
};

// The relative paths of an archive's link items: an item lying below one of
// them would be written through the link on a system that made it one.
class LinkFolders {
 public:
  void Add(std::wstring_view relative);
  bool empty() const { return folders_.empty(); }
  // True when one of the folders relative lies in (not relative itself) is
  // a link item's path; compared without regard to case. relative is a
  // clean relative path as SafeRelativePath makes it.
  bool ContainsFolderOf(std::wstring_view relative) const;

 private:
  std::unordered_set<std::wstring, FoldedNameHash, std::equal_to<>> folders_;
};

}  // namespace quorvex::archive

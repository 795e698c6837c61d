// A read-only list of texts with a case-insensitive IndexOf that answers in
// constant time: the first occurrence of each text (in any letter case) is
// kept in an open-addressing index built once. The script image's lists are
// searched on every line the runner executes, so they use this.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace quorvex {

class HashedTextList {
 public:
  HashedTextList() = default;
  explicit HashedTextList(std::vector<Text> items);

  // Zero-based position of the first item equal to text ignoring case, or -1.
  int IndexOf(TextView text) const;
  bool Contains(TextView text) const { return IndexOf(text) >= 0; }

  const std::vector<Text>& Items() const { return items_; }
  size_t Size() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  const Text& operator[](size_t index) const { return items_[index]; }
  // The item at index, or "" when index is outside the list.
  const Text& ItemOrEmpty(int64_t index) const;

 private:
  struct Slot {
    uint32_t hash;   // upper bits of the item's hash, to skip most compares
    int32_t index;   // position in items_, -1 for an empty slot
  };

  std::vector<Text> items_;
  std::vector<Slot> slots_;  // power-of-two size, at most half full
};

}  // namespace quorvex

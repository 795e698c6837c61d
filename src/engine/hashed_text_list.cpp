/*
 * Builds a linear-probing index over a fixed list of texts once, then answers case-insensitive
 * lookups by probing it; the low bits of the hash pick the starting slot, and the upper 32 bits
 * are stored as a tag to skip most text compares.
 */
#include "engine/hashed_text_list.h"

namespace quorvex {
namespace {

const Text kEmptyText;

}  // namespace

HashedTextList::HashedTextList(std::vector<Text> items) : items_(std::move(items)) {
  if (items_.empty()) return;
  size_t capacity = 16;
  while (capacity < items_.size() * 2) capacity *= 2;
  slots_.assign(capacity, Slot{0, -1});
  const size_t mask = capacity - 1;
  for (size_t i = 0; i < items_.size(); ++i) {
    const uint64_t hash = FastHashIgnoreCase(items_[i]);
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      Slot& entry = slots_[slot];
      if (entry.index < 0) {
        entry = Slot{tag, static_cast<int32_t>(i)};
        break;
      }
      if (entry.hash == tag && EqualsIgnoreCase(items_[entry.index], items_[i])) break;  // keep the first
    }
  }
}

int HashedTextList::IndexOf(TextView text) const {
  if (slots_.empty()) return -1;
  const uint64_t hash = FastHashIgnoreCase(text);
  const uint32_t tag = static_cast<uint32_t>(hash >> 32);
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& entry = slots_[slot];
    // Every probe ends at an empty slot, and the index being at most half full guarantees that one
    // exists.
    if (entry.index < 0) return -1;
    if (entry.hash == tag && EqualsIgnoreCase(items_[entry.index], text)) return entry.index;
  }
}

const Text& HashedTextList::ItemOrEmpty(int64_t index) const {
  return index >= 0 && static_cast<uint64_t>(index) < items_.size() ? items_[index] : kEmptyText;
}

}  // namespace quorvex

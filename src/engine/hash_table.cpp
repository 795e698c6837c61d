/*
 * Implements a chained hash table of text pairs whose entries sit in one vector and link to each
 * other by index, with buckets_ holding each chain's head and freed entries kept on a chain of
 * their own for reuse. SetItem, Remove and Clear refuse to run while any TPairEnumerator lives,
 * and each change is reported through Notify. Buckets double whenever the count reaches the grow
 * threshold, unless the table is fixed in size.
 */
#include "engine/hash_table.h"

#include <cmath>

#include "engine/engine_error.h"

namespace quorvex {

TStringHashTable::TStringHashTable(CaseMode caseMode, int initialCapacity, double loadFactor, bool fixedSize)
    : caseMode_(caseMode), initialCapacity_(initialCapacity), fixedSize_(fixedSize), loadFactor_(loadFactor) {
  if (!(loadFactor >= 0.1 && loadFactor <= 7.0) || initialCapacity < 0) throw EEngineError("Argument out of range");
  // With capacity 0 no buckets exist and the threshold is 0, so the first SetItem of a growable
  // table calls Grow; at load factor 0.75 that gives 32 buckets and a threshold of 24.
  ResetBuckets(initialCapacity_);
}

const Text* TStringHashTable::Find(TextView key) const {
  // FindEntry takes the hash modulo the bucket count, so the case of no buckets must be caught
  // before it.
  if (buckets_.empty()) return nullptr;
  const int32_t entry = FindEntry(key, HashOf(key));
  return entry < 0 ? nullptr : &entries_[entry].value;
}

Text TStringHashTable::GetItem(TextView key) const {
  const Text* value = Find(key);
  return value ? *value : Text();
}

void TStringHashTable::SetItem(TextView key, TextView value) {
  RefuseWhileIterating();
  // The growth check comes before the key is looked up, so replacing an existing value at the
  // threshold also doubles the buckets.
  if (count_ >= growThreshold_ && !fixedSize_) Grow();
  if (buckets_.empty()) throw EEngineError("Hash table is fixed with size 0");
  const uint32_t hash = HashOf(key);
  const int32_t existing = FindEntry(key, hash);
  if (existing >= 0) {
    Entry& entry = entries_[existing];
    Notify(entry.key, entry.value, HashAction::ValueReplacing);
    entry.value.assign(value);
    Notify(entry.key, entry.value, HashAction::ValueReplaced);
    return;
  }
  // The entry reference is taken only after AllocateEntry, whose emplace_back may move the
  // vector's elements.
  const int32_t index = AllocateEntry();
  Entry& entry = entries_[index];
  entry.key.assign(key);
  entry.value.assign(value);
  entry.hash = hash;
  // Linking at the head keeps every chain ordered newest entry first.
  int32_t& head = buckets_[hash % buckets_.size()];
  entry.next = head;
  head = index;
  ++count_;
  Notify(entry.key, entry.value, HashAction::Added);
}

bool TStringHashTable::Remove(TextView key) {
  RefuseWhileIterating();
  if (buckets_.empty()) return false;
  const uint32_t hash = HashOf(key);
  int32_t* link = &buckets_[hash % buckets_.size()];
  while (*link >= 0) {
    Entry& entry = entries_[*link];
    if (entry.hash == hash && KeysEqual(entry.key, key)) {
      const int32_t index = *link;
      *link = entry.next;
      --count_;
      // Key and value are moved out before the slot joins the free chain, so Notify receives them
      // after the entry has left the table.
      const Text removedKey = std::move(entry.key);
      const Text removedValue = std::move(entry.value);
      entry.key.clear();
      entry.value.clear();
      entry.next = freeEntries_;
      freeEntries_ = index;
      Notify(removedKey, removedValue, HashAction::Removed);
      return true;
    }
    link = &entry.next;
  }
  return false;
}

void TStringHashTable::Clear() {
  RefuseWhileIterating();
  for (int32_t head : buckets_) {
    for (int32_t index = head; index >= 0; index = entries_[index].next) {
      Notify(entries_[index].key, entries_[index].value, HashAction::Removed);
    }
  }
  entries_.clear();
  freeEntries_ = -1;
  count_ = 0;
  ResetBuckets(initialCapacity_);
}

void TStringHashTable::Notify(TextView, TextView, HashAction) {}

uint32_t TStringHashTable::HashOf(TextView key) const {
  return caseMode_ == CaseMode::Insensitive ? ElfHashIgnoreCase(key) : ElfHash(key);
}

bool TStringHashTable::KeysEqual(TextView left, TextView right) const {
  return caseMode_ == CaseMode::Insensitive ? EqualsIgnoreCase(left, right) : left == right;
}

int32_t TStringHashTable::FindEntry(TextView key, uint32_t hash) const {
  for (int32_t index = buckets_[hash % buckets_.size()]; index >= 0; index = entries_[index].next) {
    const Entry& entry = entries_[index];
    if (entry.hash == hash && KeysEqual(entry.key, key)) return index;
  }
  return -1;
}

void TStringHashTable::RefuseWhileIterating() const {
  if (iterators_ > 0) throw EEngineError("Can not modify a collection while iterating");
}

void TStringHashTable::Grow() {
  // For example, 32 buckets become 64, and each entry's new bucket comes from its stored hash, so
  // no key is hashed again.
  const size_t newCount = buckets_.empty() ? 32 : buckets_.size() * 2;
  std::vector<int32_t> newBuckets(newCount, -1);
  std::vector<int32_t> newTails(newCount, -1);
  // Old chains are walked head first and appended at the tail of their new
  // chain, so every chain stays ordered most recently added first.
  for (int32_t head : buckets_) {
    for (int32_t index = head; index >= 0;) {
      Entry& entry = entries_[index];
      const int32_t next = entry.next;
      const size_t bucket = entry.hash % newCount;
      entry.next = -1;
      if (newTails[bucket] < 0) {
        newBuckets[bucket] = index;
      } else {
        entries_[newTails[bucket]].next = index;
      }
      newTails[bucket] = index;
      index = next;
    }
  }
  buckets_ = std::move(newBuckets);
  growThreshold_ = std::llround(static_cast<double>(newCount) * loadFactor_);
}

void TStringHashTable::ResetBuckets(int capacity) {
  buckets_.assign(static_cast<size_t>(capacity), -1);
  growThreshold_ = std::llround(static_cast<double>(capacity) * loadFactor_);
}

int32_t TStringHashTable::AllocateEntry() {
  if (freeEntries_ >= 0) {
    const int32_t index = freeEntries_;
    // A freed entry's next points to the following free entry, so the free chain reuses the field
    // that bucket chains use.
    freeEntries_ = entries_[index].next;
    return index;
  }
  entries_.emplace_back();
  return static_cast<int32_t>(entries_.size() - 1);
}

TStringHashTable::TPairEnumerator::TPairEnumerator(const TStringHashTable& table) : table_(table) {
  // iterators_ is mutable so that a const table can count its live enumerators.
  ++table_.iterators_;
}

TStringHashTable::TPairEnumerator::~TPairEnumerator() { --table_.iterators_; }

bool TStringHashTable::TPairEnumerator::MoveNext() {
  // Both indexes start at -1, so the first call begins at bucket 0; later calls follow the chain
  // and, at its end, skip ahead to the next non-empty bucket.
  if (entry_ >= 0) entry_ = table_.entries_[entry_].next;
  while (entry_ < 0) {
    if (++bucket_ >= table_.BucketCount()) return false;
    entry_ = table_.buckets_[bucket_];
  }
  return true;
}

const Text& TStringHashTable::TPairEnumerator::Key() const { return table_.entries_[entry_].key; }
const Text& TStringHashTable::TPairEnumerator::Value() const { return table_.entries_[entry_].value; }

}  // namespace quorvex

// TStringHashTable: the chained hash table under the variable store.
//
// Its observable behaviour is fixed because plug-ins and the installer receive
// variables in table order: ELF hash (of the lower-cased key when case is
// ignored), buckets created at the first write (32) and doubled whenever the
// count reaches round(buckets x load factor), new entries linked at the head of
// their chain, and iteration bucket by bucket from bucket 0.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace quorvex {

enum class CaseMode { Insensitive, Sensitive };

// Notification actions, in the order the table reports them.
enum class HashAction { Added = 0, Removed = 1, ValueReplacing = 2, ValueReplaced = 3 };

class TStringHashTable {
 public:
  struct TPair {
    Text key;
    Text value;
  };

  // Throws EEngineError("Argument out of range") when loadFactor is outside
  // [0.1, 7].
  TStringHashTable(CaseMode caseMode, int initialCapacity, double loadFactor, bool fixedSize = false);
  virtual ~TStringHashTable() = default;
  TStringHashTable(const TStringHashTable&) = delete;
  TStringHashTable& operator=(const TStringHashTable&) = delete;

  // The stored value, or nullptr. The pointer is valid until the next change.
  const Text* Find(TextView key) const;
  Text GetItem(TextView key) const;
  bool Contains(TextView key) const { return Find(key) != nullptr; }
  void SetItem(TextView key, TextView value);
  bool Remove(TextView key);
  void Clear();

  int64_t Count() const { return count_; }
  int BucketCount() const { return static_cast<int>(buckets_.size()); }
  bool Iterating() const { return iterators_ > 0; }

  // Walks the pairs in table order. While an enumerator exists every
  // modification of the table is refused.
  class TPairEnumerator {
   public:
    explicit TPairEnumerator(const TStringHashTable& table);
    ~TPairEnumerator();
    TPairEnumerator(const TPairEnumerator&) = delete;
    TPairEnumerator& operator=(const TPairEnumerator&) = delete;
    bool MoveNext();
    const Text& Key() const;
    const Text& Value() const;

   private:
    const TStringHashTable& table_;
    int bucket_ = -1;
    int32_t entry_ = -1;
  };

 protected:
  virtual void Notify(TextView key, TextView value, HashAction action);

 private:
  struct Entry {
    Text key;
    Text value;
    uint32_t hash = 0;
    int32_t next = -1;
  };

  uint32_t HashOf(TextView key) const;
  bool KeysEqual(TextView left, TextView right) const;
  int32_t FindEntry(TextView key, uint32_t hash) const;
  void RefuseWhileIterating() const;
  void Grow();
  void ResetBuckets(int capacity);
  int32_t AllocateEntry();

  CaseMode caseMode_;
  int initialCapacity_;
  bool fixedSize_;
  double loadFactor_;
  int64_t count_ = 0;
  int64_t growThreshold_ = 0;
  mutable int iterators_ = 0;
  std::vector<int32_t> buckets_;  // head entry of each chain, -1 for none
  std::vector<Entry> entries_;
  int32_t freeEntries_ = -1;  // chain of released entries, reused first
};

}  // namespace quorvex

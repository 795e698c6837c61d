// TVariableManager: the process-wide store of named text variables.
//
// Names are case-insensitive and keep the spelling of their creation; an
// undefined variable reads as "". Worker threads share the store with the
// user-interface thread, so every member takes the one lock (reads too, when
// the lock-reads flag is set, as it is for the engine's instance). The lock is
// never held across a whole expansion: each reference is looked up on its own.
#pragma once

#include <mutex>
#include <vector>

#include "engine/hash_table.h"
#include "platform/text.h"

namespace quorvex {

class TVariableManager {
 public:
  explicit TVariableManager(bool lockReads = true);

  Text GetItem(TextView name) const;
  // Copies the value out under one lock; false when undefined.
  bool TryGetItem(TextView name, Text& value) const;
  void SetItem(TextView name, TextView value);
  bool Exists(TextView name) const;
  void Remove(TextView name);
  // Fill list with name, value, name, value ... (GetPairs) or names
  // (GetNames) in table order; return the number of variables.
  int GetPairs(std::vector<Text>& list) const;
  int GetNames(std::vector<Text>& list) const;
  int64_t Count() const;
  int BucketCount() const;

  // Replaces every $NAME$ reference to a defined variable by its value and
  // scans the inserted value again; undefined references stay as written.
  Text ExpandText(TextView text) const;
  // The same with every inserted value wrapped in double quotes.
  Text ExpandTextQuoted(TextView text) const;

  // Expansion stops replacing once its result would exceed this many code
  // units; the rest of the text is kept as written.
  static constexpr size_t kMaxExpandedLength = size_t{1} << 24;

 private:
  class ReadGuard;
  Text Expand(TextView text, bool quoted) const;

  mutable std::mutex lock_;
  bool lockReads_;
  TStringHashTable table_;
};

}  // namespace quorvex

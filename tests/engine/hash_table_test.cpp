/*
 * Checks TStringHashTable. Buckets start at 0, become 32 on the first write and double when a
 * write finds the table full at factor 2.0. Enumeration runs bucket by bucket, newest first in
 * each chain. The case mode decides whether keys that differ only in case collide. Changes during
 * enumeration throw, and a subclass's Notify override sees each change.
 */
#include "engine/hash_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine_error.h"

namespace quorvex {
namespace {

// Walks the pair enumerator so that tests can check the order the table keeps.
std::vector<Text> KeysInTableOrder(const TStringHashTable& table) {
  std::vector<Text> keys;
  TStringHashTable::TPairEnumerator pairs(table);
  while (pairs.MoveNext()) keys.push_back(pairs.Key());
  return keys;
}

// Gives the keys VAR0, VAR1 and so on.
Text Name(int i) { return u"VAR" + IntToText(i); }

TEST(StringHashTable, GrowsAtTheDocumentedCounts) {
  TStringHashTable table(CaseMode::Insensitive, 0, 2.0);
  EXPECT_EQ(table.BucketCount(), 0);
  table.SetItem(u"first", u"1");
  EXPECT_EQ(table.BucketCount(), 32);
  // 64 entries fill 32 buckets at factor 2.0 without growing yet.
  for (int i = 1; i < 64; ++i) table.SetItem(Name(i), u"x");
  ASSERT_EQ(table.Count(), 64);
  EXPECT_EQ(table.BucketCount(), 32);
  // Even a write that only replaces a value grows the full table first.
  table.SetItem(u"FIRST", u"2");
  EXPECT_EQ(table.BucketCount(), 64);
  EXPECT_EQ(table.Count(), 64);
  EXPECT_EQ(table.GetItem(u"first"), u"2");
  // At 64 buckets the table holds 128 entries, and the next new key doubles it to 128 buckets.
  for (int i = 64; i < 128; ++i) table.SetItem(Name(i), u"x");
  EXPECT_EQ(table.BucketCount(), 64);
  table.SetItem(u"one more", u"x");
  EXPECT_EQ(table.BucketCount(), 128);
  for (int i = 1; i < 128; ++i) EXPECT_EQ(table.GetItem(Name(i)), u"x") << i;
}

TEST(StringHashTable, IteratesBucketByBucketNewestFirst) {
  TStringHashTable table(CaseMode::Insensitive, 0, 2.0);
  // "a" (0x61 = 97) and "A" share bucket 97 mod 32 = 1 with "!" (33 mod 32 = 1);
  // "b" is in bucket 2, " " (32) in bucket 0.
  table.SetItem(u"b", u"");
  table.SetItem(u"a", u"");
  table.SetItem(u"!", u"");
  table.SetItem(u" ", u"");
  EXPECT_EQ(KeysInTableOrder(table), (std::vector<Text>{u" ", u"!", u"a", u"b"}));
  // Growing keeps each chain newest first.
  for (int i = 0; i < 64; ++i) table.SetItem(Name(i), u"");
  std::vector<Text> keys = KeysInTableOrder(table);
  ASSERT_EQ(table.BucketCount(), 64);
  const auto bang = std::find(keys.begin(), keys.end(), u"!");
  const auto a = std::find(keys.begin(), keys.end(), u"a");
  ASSERT_NE(bang, keys.end());
  ASSERT_NE(a, keys.end());
  EXPECT_LT(bang, a);  // "!" (33) and "a" (97) share bucket 33 of 64; "!" is newer
}

TEST(StringHashTable, KeysKeepTheirFirstSpelling) {
  TStringHashTable table(CaseMode::Insensitive, 0, 2.0);
  table.SetItem(u"Path", u"1");
  // A second spelling updates only the value; the stored key keeps its first spelling.
  table.SetItem(u"PATH", u"2");
  EXPECT_EQ(table.Count(), 1);
  EXPECT_EQ(KeysInTableOrder(table), std::vector<Text>{u"Path"});
  EXPECT_EQ(table.GetItem(u"path"), u"2");

  TStringHashTable exact(CaseMode::Sensitive, 0, 2.0);
  exact.SetItem(u"Path", u"1");
  exact.SetItem(u"PATH", u"2");
  EXPECT_EQ(exact.Count(), 2);
  // Case-sensitive: path matches neither key, so the lookup gives empty.
  EXPECT_EQ(exact.GetItem(u"path"), u"");
}

TEST(StringHashTable, RefusesChangesWhileIterating) {
  TStringHashTable table(CaseMode::Insensitive, 0, 2.0);
  table.SetItem(u"a", u"1");
  {
    // While this enumerator lives, the table is locked against changes.
    TStringHashTable::TPairEnumerator pairs(table);
    EXPECT_TRUE(table.Iterating());
    // The unary + turns each captureless lambda into a plain function pointer, so all three share
    // one type in the list.
    for (auto change : {+[](TStringHashTable& t) { t.SetItem(u"b", u""); },
                        +[](TStringHashTable& t) { t.Remove(u"a"); }, +[](TStringHashTable& t) { t.Clear(); }}) {
      try {
        change(table);
        ADD_FAILURE() << "a change during iteration went through";
      } catch (const EEngineError& error) {
        EXPECT_STREQ(error.what(), "Can not modify a collection while iterating");
      }
    }
  }
  // Leaving the scope ended the enumeration, so writes work again.
  EXPECT_FALSE(table.Iterating());
  table.SetItem(u"b", u"2");
  EXPECT_EQ(table.Count(), 2);
}

TEST(StringHashTable, RemoveAndClear) {
  TStringHashTable table(CaseMode::Insensitive, 0, 2.0);
  for (int i = 0; i < 100; ++i) table.SetItem(Name(i), IntToText(i));
  // Remove ignores case here and reports false for a key that is already gone.
  EXPECT_TRUE(table.Remove(u"var50"));
  EXPECT_FALSE(table.Remove(u"var50"));
  EXPECT_EQ(table.Count(), 99);
  EXPECT_FALSE(table.Contains(u"VAR50"));
  table.SetItem(u"new", u"n");  // reuses the released entry
  EXPECT_EQ(table.GetItem(u"VAR49"), u"49");
  EXPECT_EQ(table.GetItem(u"new"), u"n");
  table.Clear();
  EXPECT_EQ(table.Count(), 0);
  // Clear also releases the buckets; the next write allocates 32 again.
  EXPECT_EQ(table.BucketCount(), 0);
  EXPECT_TRUE(KeysInTableOrder(table).empty());
  table.SetItem(u"again", u"1");
  EXPECT_EQ(table.BucketCount(), 32);
}

TEST(StringHashTable, CreationAndFixedSizeErrors) {
  // Factors below and above the allowed range both throw at construction.
  for (double factor : {0.05, 7.5}) {
    try {
      TStringHashTable table(CaseMode::Insensitive, 0, factor);
      ADD_FAILURE() << factor;
    } catch (const EEngineError& error) {
      EXPECT_STREQ(error.what(), "Argument out of range");
    }
  }
  // The fourth argument fixes the size, so with 0 buckets the first write throws.
  TStringHashTable fixed(CaseMode::Insensitive, 0, 2.0, true);
  try {
    fixed.SetItem(u"a", u"1");
    ADD_FAILURE();
  } catch (const EEngineError& error) {
    EXPECT_STREQ(error.what(), "Hash table is fixed with size 0");
  }
}

class RecordingTable : public TStringHashTable {
 public:
  RecordingTable() : TStringHashTable(CaseMode::Insensitive, 0, 2.0) {}
  std::vector<std::pair<HashAction, Text>> seen;

 protected:
  // Records each action with the value passed along with it.
  void Notify(TextView, TextView value, HashAction action) override { seen.emplace_back(action, Text(value)); }
};

TEST(StringHashTable, NotifiesEachChange) {
  RecordingTable table;
  table.SetItem(u"a", u"1");
  table.SetItem(u"A", u"2");
  table.Remove(u"a");
  using Seen = std::vector<std::pair<HashAction, Text>>;
  // Replacing a value notifies twice, first with the old value and then with the new one, and
  // Remove passes the value being removed.
  EXPECT_EQ(table.seen, (Seen{{HashAction::Added, u"1"},
                              {HashAction::ValueReplacing, u"1"},
                              {HashAction::ValueReplaced, u"2"},
                              {HashAction::Removed, u"2"}}));
}

}  // namespace
}  // namespace quorvex

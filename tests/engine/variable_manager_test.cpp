/*
 * Tests TVariableManager, a name-to-value store that matches names without regard to case and
 * ignores empty names. It covers expansion of $NAME$ references, which is recursive and leaves
 * cycles as written, and the quoted form of that expansion. It also checks the kMaxExpandedLength
 * bound on expanded text and that a reader sees whole values while another thread writes.
 */
#include "engine/variable_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quorvex {
namespace {

TEST(VariableManager, EmptyNamesAndSpelling) {
  TVariableManager store;
  store.SetItem(u"", u"x");
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(store.GetItem(u""), u"");
  EXPECT_FALSE(store.Exists(u""));
  store.SetItem(u"Path", u"a");
  // Setting "PATH" replaces the value but keeps the first spelling, "Path", as the name.
  store.SetItem(u"PATH", u"b");
  std::vector<Text> names;
  EXPECT_EQ(store.GetNames(names), 1);
  EXPECT_EQ(names, std::vector<Text>{u"Path"});
  std::vector<Text> pairs;
  EXPECT_EQ(store.GetPairs(pairs), 1);
  EXPECT_EQ(pairs, (std::vector<Text>{u"Path", u"b"}));
  store.Remove(u"path");
  EXPECT_FALSE(store.Exists(u"Path"));
}

struct ExpandCase {
  const char16_t* text;
  const char16_t* expanded;
};

TEST(VariableManager, ExpandsReferences) {
  TVariableManager store;
  store.SetItem(u"A", u"x");
  store.SetItem(u"ONE", u"1");
  store.SetItem(u"REF", u"$B$");
  store.SetItem(u"B", u"y");
  store.SetItem(u"with space", u"s");
  store.SetItem(u"EMPTY", u"");
  store.SetItem(u"HALF", u"$ON");
  // Expanded values are scanned again together with the text after them. "$HALF$E$" becomes "$ON"
  // followed by "E$", which is "$ONE$" and then "1".
  const ExpandCase cases[] = {
      {u"no references", u"no references"},
      {u"$A$$A$", u"xx"},
      {u"$a$", u"x"},
      {u"$$", u"$$"},
      {u"$A", u"$A"},
      {u"5$ and $A$", u"5$ and x"},
      {u"$UNDEFINED$A$", u"$UNDEFINEDx"},
      {u"$REF$", u"y"},
      {u"[$with space$]", u"[s]"},
      {u"<$EMPTY$>", u"<>"},
      // A value may open a reference that the text after it closes.
      {u"$HALF$E$", u"1"},
      {u"", u""},
  };
  for (const ExpandCase& c : cases) EXPECT_EQ(store.ExpandText(c.text), c.expanded) << TextToUtf8(c.text);
}

TEST(VariableManager, ClosingDollarOfAFailedReferenceOpensTheNext) {
  TVariableManager store;
  store.SetItem(u"A", u"1");
  EXPECT_EQ(store.ExpandText(u"$B$A$"), u"$B1");
}

TEST(VariableManager, QuotedExpansionWrapsEveryInsertedValue) {
  TVariableManager store;
  store.SetItem(u"A", u"3");
  store.SetItem(u"REF", u"$A$");
  EXPECT_EQ(store.ExpandTextQuoted(u"$A$ >= \"3\""), u"\"3\" >= \"3\"");
  // Quotes are added at each level. REF inserts a quoted "$A$", and A inside it inserts a quoted
  // "3", which gives the doubled quotes. An unknown name gets none.
  EXPECT_EQ(store.ExpandTextQuoted(u"$REF$"), u"\"\"3\"\"");
  EXPECT_EQ(store.ExpandTextQuoted(u"$NONE$"), u"$NONE$");
}

TEST(VariableManager, SelfReferencesStayAsWritten) {
  TVariableManager store;
  store.SetItem(u"SELF", u"x$SELF$");
  store.SetItem(u"PING", u"<$PONG$>");
  store.SetItem(u"PONG", u"($PING$)");
  store.SetItem(u"OPEN", u"$OPEN");  // re-opens itself with the text's "$"
  // Cycles through references at the very end of a value.
  store.SetItem(u"TAIL_A", u"$TAIL_B$");
  store.SetItem(u"TAIL_B", u"$TAIL_A$");
  store.SetItem(u"RING_1", u"$RING_2$");
  store.SetItem(u"RING_2", u"$RING_3$");
  store.SetItem(u"RING_3", u"-$RING_1$-");
  // A reference to a variable already being expanded stays literal: $RING_1$ expands RING_2, then
  // RING_3, whose inner $RING_1$ is still in progress. Each occurrence in the text expands on its
  // own. "$OPEN$$" becomes "$OPEN" plus "$", which again names OPEN and so stays.
  const ExpandCase cases[] = {
      {u"$TAIL_A$", u"$TAIL_A$"},
      {u"$TAIL_B$ and $TAIL_A$", u"$TAIL_B$ and $TAIL_A$"},
      {u"$RING_1$", u"-$RING_1$-"},
      {u"$RING_3$$RING_3$", u"-$RING_3$--$RING_3$-"},
      {u"$SELF$", u"x$SELF$"},
      {u"$PING$", u"<($PING$)>"},
      {u"$PONG$ $SELF$", u"(<$PONG$>) x$SELF$"},
      {u"$OPEN$$", u"$OPEN$"},
  };
  for (const ExpandCase& c : cases) EXPECT_EQ(store.ExpandText(c.text), c.expanded) << TextToUtf8(c.text);
}

TEST(VariableManager, ExponentialExpansionStopsAtTheLengthBound) {
  TVariableManager store;
  store.SetItem(u"V0", u"0123456789abcdef");
  // Each Vi holds two references to Vi-1, so full expansion of V40 would reach 16·2^40 characters.
  for (int i = 1; i <= 40; ++i) store.SetItem(u"V" + IntToText(i), u"$V" + IntToText(i - 1) + u"$$V" + IntToText(i - 1) + u"$");
  const Text expanded = store.ExpandText(u"$V40$");
  EXPECT_LE(expanded.size(), TVariableManager::kMaxExpandedLength);
  // Expansion must get past half the bound before it stops.
  EXPECT_GT(expanded.size(), TVariableManager::kMaxExpandedLength / 2);
  // What could not be expanded is still there as written.
  EXPECT_NE(expanded.find(u"$V"), Text::npos);
}

// One thread rewrites SHARED between two lengths and adds and removes W names while this thread
// expands and lists. A mixed value or an odd-length pair list would mean a read saw a half-done
// write.
TEST(VariableManager, ConcurrentReadersAndWritersSeeWholeValues) {
  TVariableManager store;
  store.SetItem(u"SHARED", u"aaaa");
  std::atomic<bool> torn{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) {
      store.SetItem(u"SHARED", i % 2 ? u"aaaa" : u"bbbbbbbb");
      store.SetItem(u"W" + IntToText(i % 500), u"v");
      if (i % 7 == 0) store.Remove(u"W" + IntToText((i + 3) % 500));
    }
  });
  for (int i = 0; i < 20000; ++i) {
    const Text value = store.ExpandText(u"$SHARED$");
    if (value != u"aaaa" && value != u"bbbbbbbb") torn = true;
    std::vector<Text> pairs;
    store.GetPairs(pairs);
    if (pairs.size() % 2 != 0) torn = true;
  }
  writer.join();
  EXPECT_FALSE(torn);
}

}  // namespace
}  // namespace quorvex

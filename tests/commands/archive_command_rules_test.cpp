// The archive commands' portable rules: the compress codes that persist
// from one command to the next, the "|" lists, and the progress line.
#include "commands/archive_command_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace quorvex {
namespace {

// The second value is the previous code, returned whenever the type text is not one of "0" to "6".
// A leading "+" is accepted, while "-1", an empty text, words and numbers too big for 32 bits all
// keep the previous code.
TEST(ArchiveCommandRules, ArchiveTypesMapToLibraryCodesAndOthersKeepThePrevious) {
  const struct {
    TextView scriptType;
    int32_t previous;
    int32_t expected;
  } cases[] = {
      {u"0", 5, 0},   {u"1", 0, 5},
      {u"2", 0, 4},   {u"3", 0, 6},
      {u"4", 0, 130}, {u"5", 0, 132},
      {u"6", 0, 1},   {u"7", 132, 132},
      {u"9", 5, 5},   {u"-1", 4, 4},
      {u"", 6, 6},    {u"zip", 1, 1},
      {u"+2", 0, 4},  {u"99999999999", 130, 130},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ArchiveTypeCode(c.scriptType, c.previous), c.expected) << TextToUtf8(c.scriptType);
  }
}

// The flags are checked in the order create, add, freshen, and the last one set decides: create
// gives 2, add gives 0 and freshen gives 1. For example, create with add gives 0.
TEST(ArchiveCommandRules, TheLastUpdateFlagSetWinsAndNoneKeepsThePrevious) {
  const struct {
    bool create, add, freshen;
    int32_t previous;
    int32_t expected;
  } cases[] = {
      {true, false, false, 0, 2}, {false, true, false, 2, 0}, {false, false, true, 0, 1},  {true, true, false, 1, 0},
      {true, false, true, 0, 1},  {true, true, true, 2, 1},   {false, false, false, 2, 2}, {false, false, false, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpdateModeCode(c.create, c.add, c.freshen, c.previous), c.expected)
        << c.create << c.add << c.freshen << " after " << c.previous;
  }
}

TEST(ArchiveCommandRules, CompressCodesPersistFromOneCommandToTheNext) {
  // Each call updates persistent, so a type outside the table or a call with no update flag reuses
  // what an earlier call stored.
  CompressCodes persistent;  // as at start: 0 and 0
  // "9" is outside the table, so the starting 0 is reused.
  EXPECT_EQ(TakeCompressCodes(persistent, u"9", false, false, false).archiveType, 0);
  EXPECT_EQ(persistent.updateMode, 0);

  const CompressCodes zip = TakeCompressCodes(persistent, u"1", false, false, true);
  EXPECT_EQ(zip.archiveType, 5);
  EXPECT_EQ(zip.updateMode, 1);

  // The zip code 5 and freshen 1 from the call before carry over.
  const CompressCodes again = TakeCompressCodes(persistent, u"9", false, false, false);
  EXPECT_EQ(again.archiveType, 5);
  EXPECT_EQ(again.updateMode, 1);
  EXPECT_EQ(persistent.archiveType, 5);

  const CompressCodes tar = TakeCompressCodes(persistent, u"2", true, false, false);
  EXPECT_EQ(tar.archiveType, 4);
  EXPECT_EQ(tar.updateMode, 2);
}

TEST(ArchiveCommandRules, BarListsDropEmptyItems) {
  EXPECT_EQ(SplitBarList(u""), std::vector<Text>{});
  EXPECT_EQ(SplitBarList(u"C:\\a b\\x.txt"), std::vector<Text>{u"C:\\a b\\x.txt"});
  // Leading, trailing and doubled bars produce no empty items, and blanks inside an item are kept.
  EXPECT_EQ(SplitBarList(u"|a||b c|"), (std::vector<Text>{u"a", u"b c"}));
}

// The result is 100 × done / total rounded down, plus 1, capped at 100. A total of 0 gives 1.
TEST(ArchiveCommandRules, PercentIsOneAheadOfTheShareDoneAndAtMostOneHundred) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  const struct {
    uint64_t done, total;
    int64_t expected;
  } cases[] = {
      {0, 1000, 1},
      {9, 1000, 1},
      {10, 1000, 2},
      {499, 1000, 50},
      {990, 1000, 100},
      {999, 1000, 100},
      {1000, 1000, 100},
      {5000, 1000, 100},
      {0, 0, 1},
      {7, 0, 1},
      {kMax / 2, kMax, 50},
      {kMax, kMax, 100},
      {3ull << 30, 6ull << 30, 51},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ArchiveProgressPercent(c.done, c.total), c.expected) << c.done << " of " << c.total;
  }
}

TEST(ArchiveCommandRules, ProgressTextNamesTheFileWithoutItsFolder) {
  // Only the part after the last backslash is kept.
  EXPECT_EQ(ArchiveProgressText(u"sub\\deep\\my notes.txt", 42, true), u"my notes.txt, 42% complete");
  EXPECT_EQ(ArchiveProgressText(u"readme.txt", 100, true), u"readme.txt, 100% complete");
  // With the flag false, the file name is left out entirely.
  EXPECT_EQ(ArchiveProgressText(u"sub\\data.bin", 7, false), u"7% complete");
  // An empty name still keeps its comma.
  EXPECT_EQ(ArchiveProgressText(u"", 1, true), u", 1% complete");
}

}  // namespace
}  // namespace quorvex

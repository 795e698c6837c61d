// The portable halves of the worker protocol: what ReportProgress writes into
// the reserved variables, and the cancellation rules after a wait.
#include <gtest/gtest.h>

#include "engine/variables.h"
#include "engine/workers/cancel_rules.h"
#include "engine/workers/progress_report.h"

namespace quorvex {
namespace {

// SetUp seeds each reserved variable with a distinct value, so a test can tell a value that was
// written from one that was kept. TearDown clears the store so nothing leaks into other tests.
class ProgressProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearAll();
    for (const auto& [name, value] : {std::pair<TextView, TextView>{u"ZARP_thProgress", u"7"},
                                      {u"ZARP_thMax", u"100"},
                                      {u"ZARP_thMin", u"0"},
                                      {u"ZARP_thProgressText", u"before"},
                                      {u"ZARP_LastDelegateTick", u"1"}}) {
      Variables().SetItem(name, value);
    }
  }
  void TearDown() override { ClearAll(); }
  // Reads go through GetVariable, while SetUp writes straight through Variables().SetItem.
  static Text Get(TextView name) { return GetVariable(name); }
};

TEST_F(ProgressProtocolTest, ReportWritesRangePositionTextAndTick) {
  // 6LL << 30 is 6442450944 and 3LL << 30 is 3221225472. Both are beyond a signed 32-bit int, so
  // the expected texts show the range and position written at full 64-bit width.
  ReportProgress(u"copying a.txt", 0, 6LL << 30, 3LL << 30, 42);
  EXPECT_EQ(Get(u"ZARP_thMax"), u"6442450944");
  EXPECT_EQ(Get(u"ZARP_thMin"), u"0");
  EXPECT_EQ(Get(u"ZARP_thProgress"), u"3221225472");
  EXPECT_EQ(Get(u"ZARP_thProgressText"), u"copying a.txt");
  EXPECT_EQ(Get(u"ZARP_LastDelegateTick"), u"42");
}

TEST_F(ProgressProtocolTest, MarkersKeepWhatTheyName) {
  // With both markers, the position, maximum and text all keep their seeded values 7, 100 and
  // "before", even though 50 is passed as maximum. Only the tick becomes 99.
  ReportProgress(kKeepProgressText, 0, 50, kKeepProgressPosition, 99);
  EXPECT_EQ(Get(u"ZARP_thProgress"), u"7");
  EXPECT_EQ(Get(u"ZARP_thMax"), u"100");
  EXPECT_EQ(Get(u"ZARP_thProgressText"), u"before");
  EXPECT_EQ(Get(u"ZARP_LastDelegateTick"), u"99");

  // "$ZARP$" reports what the reserved variables hold; a value that is not a
  // number leaves the passed number in its place.
  Variables().SetItem(u"ZARP_thMax", u"lots");
  // Traced: thMax holds "lots", which is not a number, so the passed 80 is written. thProgress "7"
  // and thMin "0" are numbers, so they stay instead of the passed 5 and 1.
  ReportProgress(kProgressFromReserved, 1, 80, 5, 100);
  EXPECT_EQ(Get(u"ZARP_thMax"), u"80");
  EXPECT_EQ(Get(u"ZARP_thProgress"), u"7");
  EXPECT_EQ(Get(u"ZARP_thMin"), u"0");
  EXPECT_EQ(Get(u"ZARP_thProgressText"), u"before");

  // Only the text is emptied; the position and the other reserved values stay as they were.
  ResetProgressText(101);
  EXPECT_EQ(Get(u"ZARP_thProgressText"), u"");
  EXPECT_EQ(Get(u"ZARP_thProgress"), u"7");
}

TEST_F(ProgressProtocolTest, CancelRules) {
  // Inputs are the three variables and the silent flag. Expected outputs are whether the message
  // is shown, whether the script ends, and ABORTEDONERROR afterwards.
  struct Case {
    TextView cancelled, abortedOnError, abortOnError;
    bool silent;
    bool show, endScript;
    TextView abortedAfter;
  };
  // The last case uses lower-case "true" because any value other than "FALSE" counts as cancelled,
  // as the check of followUp.cancelled encodes.
  const Case cases[] = {
      {u"FALSE", u"FALSE", u"TRUE", false, false, false, u"FALSE"},  // no cancel: nothing happens
      {u"TRUE", u"FALSE", u"FALSE", false, true, false, u"TRUE"},    // told, accepted, goes on
      {u"TRUE", u"FALSE", u"FALSE", true, false, false, u"TRUE"},    // silent: nobody to tell
      {u"TRUE", u"TRUE", u"FALSE", false, false, false, u"TRUE"},    // already told once
      {u"true", u"FALSE", u"TRUE", false, true, true, u"FALSE"},     // ABORTONERROR ends the script
  };
  // Cases share the store without a reset, so each one sets all three variables first.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cancelled=" << (c.cancelled == u"FALSE" ? "no" : "yes") << " silent="
                                    << c.silent << " abortOnError=" << (c.abortOnError == u"TRUE"));
    SetVariable(u"ZARP_IsCancelled", c.cancelled, u"Test");
    SetVariable(u"ABORTEDONERROR", c.abortedOnError, u"Test");
    SetVariable(u"ABORTONERROR", c.abortOnError, u"Test");
    const CancelFollowUp followUp = ApplyCancelRules(c.silent, u"Cancel at Test Time");
    EXPECT_EQ(followUp.cancelled, c.cancelled != u"FALSE");
    EXPECT_EQ(followUp.showCancelledMessage, c.show);
    EXPECT_EQ(followUp.endScript, c.endScript);
    EXPECT_EQ(Get(u"ABORTEDONERROR"), c.abortedAfter);
  }
}

}  // namespace
}  // namespace quorvex

// The rules behind a page change and the progress display: which change FX
// and WIZARD ask for, FXTIME (a time of 0 or less is no animation, never a
// division by zero), the easing at its ends, and the workers' values read
// and scaled for the 32-bit controls.
#include <gtest/gtest.h>

#include "engine/variables.h"
#include "wizard/page_transition.h"
#include "wizard/progress_display.h"

namespace quorvex {
namespace {

TEST(PageTransition, KindAndTimeFollowTheVariables) {
  EXPECT_EQ(TransitionKindOf(u"FADE", u""), TransitionKind::Fade);
  EXPECT_EQ(TransitionKindOf(u"slide", u"NEXT"), TransitionKind::SlideLeft);
  EXPECT_EQ(TransitionKindOf(u"SLIDE", u"BACK"), TransitionKind::SlideRight);
  EXPECT_EQ(TransitionKindOf(u"ZOOM", u"BACK"), TransitionKind::None);

  struct Case {
    std::optional<Text> fxtime;
    int32_t milliseconds;
  };
  const Case cases[] = {{std::nullopt, 1000}, {u"", 1000}, {u"fast", 1000}, {u"250", 250},
                        {u"0", 0},            {u"-40", 0}, {u"1", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fxtime ? TextToUtf8(*c.fxtime) : "absent");
    EXPECT_EQ(TransitionMilliseconds(c.fxtime), c.milliseconds);
  }
  EXPECT_DOUBLE_EQ(EasedProgress(-1.0), 0.0);
  EXPECT_DOUBLE_EQ(EasedProgress(0.0), 0.0);
  EXPECT_NEAR(EasedProgress(0.5), -2.3 / 8 + 3.45 / 4 - 0.075, 1e-12);
  EXPECT_DOUBLE_EQ(EasedProgress(1.0), 1.0);
  EXPECT_DOUBLE_EQ(EasedProgress(3.0), 1.0);
}

TEST(ProgressDisplay, WorkerValuesAreReadAndScaledToFitTheControls) {
  ClearAll();
  SetVariable(u"ZARP_thProgressText", u"Copying", u"test");
  SetVariable(u"ZARP_thProgress", u"3221225472", u"test");
  SetVariable(u"ZARP_thMax", u"6442450944", u"test");
  SetVariable(u"ZARP_thMin", u"not a number", u"test");
  ProgressReading reading{u"old", 5, 10, 7};
  ReadWorkerProgress(reading);
  EXPECT_EQ(reading.text, u"Copying");
  EXPECT_EQ(reading.minimum, 5);  // not a number: the value before stays
  EXPECT_EQ(reading.maximum, 6442450944);

  struct Case {
    ProgressReading in;
    int64_t minimum, maximum, position;
  };
  const Case cases[] = {
      {{u"", 0, 100, 40}, 0, 100, 40},
      {{u"", 0, 0x7FFFFFFF, 5}, 0, 0x7FFFFFFF, 5},
      {{u"", 0, 6442450944, 3221225472}, 0, 6291456, 3145728},
      {{u"", 2048, int64_t{1} << 62, int64_t{1} << 61}, 0, int64_t{1} << 22, int64_t{1} << 21},
  };
  for (const Case& c : cases) {
    const ProgressReading scaled = ScaledForControls(c.in);
    EXPECT_EQ(scaled.minimum, c.minimum);
    EXPECT_EQ(scaled.maximum, c.maximum);
    EXPECT_EQ(scaled.position, c.position);
  }
}

TEST(ProgressDisplay, ACancelReachesTheWorkersOnlyWhenForwarded) {
  ClearAll();
  SetVariable(u"ZARP_IsCancelled", u"TRUE", u"test");
  SetVariable(u"ZARP_thCancelled", u"FALSE", u"test");
  EXPECT_TRUE(ReadCancel(false));
  EXPECT_EQ(GetVariable(u"ZARP_thCancelled"), u"FALSE");
  EXPECT_TRUE(ReadCancel(true));
  EXPECT_EQ(GetVariable(u"ZARP_thCancelled"), u"TRUE");
  SetVariable(u"ZARP_IsCancelled", u"FALSE", u"test");
  EXPECT_FALSE(ReadCancel(true));
  EXPECT_EQ(GetVariable(u"ZARP_thCancelled"), u"FALSE");
}

}  // namespace
}  // namespace quorvex

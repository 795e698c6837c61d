// The decisions of the error and overwrite processors and what their
// prompts say: NATIVE_ERROR and NATIVE_OVERWRITE answered from tables, the
// meaning of each of the five buttons, IsSourceNewer's comparison and the
// arithmetic of NATIVE_PROGRESS.
#include <gtest/gtest.h>

#include "native/native_progress.h"
#include "native/native_prompts.h"

namespace quorvex::testing {
namespace {

// One row of the overwrite table: the NATIVE_OVERWRITE text, the two flags for whether the file on
// the disk is older or newer than the source, and the decision expected.
struct OverwriteCase {
  const char16_t* setting;
  bool older;
  bool newer;
  OverwriteDecision decision;
};

TEST(NativeOverwriteDecision, FollowsTheTableOfSettingOlderAndNewer) {
  using enum OverwriteDecision;
  // NEVER skips even when both flags are set; ALWAYS copies once either flag is set; PROMPT and
  // the empty setting ask once either flag is set; with both flags clear, every setting shown
  // skips, including unknown text. Keywords match in any letter case.
  const OverwriteCase cases[] = {
      {u"NEVER", true, true, Skip},     {u"never", false, false, Skip},  {u"ALWAYS", true, false, Copy},
      {u"Always", false, true, Copy},   {u"ALWAYS", false, false, Skip}, {u"PROMPT", false, true, Ask},
      {u"PROMPT", true, false, Ask},    {u"PROMPT", false, false, Skip}, {u"", true, true, Ask},
      {u"anything", false, false, Skip},
  };
  for (const OverwriteCase& c : cases) {
    // The streamed setting and flags name the failing row, since the loop alone would not say
    // which one failed.
    EXPECT_EQ(DecideOverwrite(c.setting, c.older, c.newer), c.decision)
        << TextToUtf8(c.setting) << " older=" << c.older << " newer=" << c.newer;
  }
}

TEST(NativeErrorPolicy, AnswersWithoutAskingOnlyForTheThreeKeywords) {
  // Mixed case counts as the keyword, but "RETRY " with a trailing space is not trimmed and falls
  // back to asking, as the empty and PROMPT settings do.
  EXPECT_EQ(ErrorPolicyOf(u"RETRY"), ErrorPolicy::Retry);
  EXPECT_EQ(ErrorPolicyOf(u"ignore"), ErrorPolicy::Ignore);
  EXPECT_EQ(ErrorPolicyOf(u"Abort"), ErrorPolicy::Abort);
  EXPECT_EQ(ErrorPolicyOf(u"PROMPT"), ErrorPolicy::Ask);
  EXPECT_EQ(ErrorPolicyOf(u""), ErrorPolicy::Ask);
  EXPECT_EQ(ErrorPolicyOf(u"RETRY "), ErrorPolicy::Ask);
}

TEST(NativePromptAnswers, EachButtonOfTheErrorPrompt) {
  struct Case {
    PromptButton button;
    ErrorAnswer answer;
    const char16_t* setting;
    bool cancels;
  };
  // Yes and No answer this one error and leave NATIVE_ERROR unchanged (empty new setting); the "to
  // All" buttons hand back the keyword that answers later errors without asking; only Cancel also
  // cancels setup.
  const Case cases[] = {
      {PromptButton::Yes, ErrorAnswer::Retry, u"", false},
      {PromptButton::YesToAll, ErrorAnswer::Retry, u"RETRY", false},
      {PromptButton::No, ErrorAnswer::Continue, u"", false},
      {PromptButton::NoToAll, ErrorAnswer::Continue, u"IGNORE", false},
      {PromptButton::Cancel, ErrorAnswer::Abort, u"", true},
  };
  for (const Case& c : cases) {
    const ErrorPromptOutcome outcome = ErrorPromptAnswer(c.button);
    // The enum is cast to int so the failing button shows as a number.
    EXPECT_EQ(outcome.answer, c.answer) << static_cast<int>(c.button);
    EXPECT_EQ(outcome.newErrorSetting, c.setting) << static_cast<int>(c.button);
    EXPECT_EQ(outcome.cancelsSetup, c.cancels) << static_cast<int>(c.button);
  }
}

TEST(NativePromptAnswers, EachButtonOfTheOverwritePrompt) {
  struct Case {
    PromptButton button;
    OverwriteAnswer answer;
    const char16_t* setting;
    bool cancels;
  };
  // The same scheme as the error prompt: ALWAYS and NEVER are what Yes to All and No to All set
  // for later overwrites.
  const Case cases[] = {
      {PromptButton::Yes, OverwriteAnswer::Copy, u"", false},
      {PromptButton::YesToAll, OverwriteAnswer::Copy, u"ALWAYS", false},
      {PromptButton::No, OverwriteAnswer::Skip, u"", false},
      {PromptButton::NoToAll, OverwriteAnswer::Skip, u"NEVER", false},
      {PromptButton::Cancel, OverwriteAnswer::Abort, u"", true},
  };
  for (const Case& c : cases) {
    const OverwritePromptOutcome outcome = OverwritePromptAnswer(c.button);
    EXPECT_EQ(outcome.answer, c.answer) << static_cast<int>(c.button);
    EXPECT_EQ(outcome.newOverwriteSetting, c.setting) << static_cast<int>(c.button);
    EXPECT_EQ(outcome.cancelsSetup, c.cancels) << static_cast<int>(c.button);
  }
}

// The date text is filled in only when a modification time exists, so a missing time also leaves
// no text to show.
FileFacts Facts(VersionQuadruple version, std::optional<uint64_t> modified, const char16_t* date = u"1/2/2030 3:04:05 AM") {
  return FileFacts{version, modified, modified ? Text(date) : Text()};
}

TEST(IsSourceNewer, VersionsWinOverDatesAndAMissingVersionShowsAsSuch) {
  const VersionQuadruple none{};
  struct Case {
    const char* name;
    FileFacts source, target;
    bool newer;
  };
  // Versions are compared part by part from the major part and decide when both files have one.
  // When only the target has a version, the source is not newer. When only the source has one, the
  // dates decide: 1 against 9 is not newer. Without versions, a later date or an unreadable target
  // date makes the source newer.
  const Case cases[] = {
      {"both versioned, source higher in the last part", Facts({1, 2, 3, 5}, 1), Facts({1, 2, 3, 4}, 9), true},
      {"both versioned, equal", Facts({1, 2, 3, 4}, 9), Facts({1, 2, 3, 4}, 1), false},
      {"both versioned, major decides before minor", Facts({1, 9, 0, 0}, 9), Facts({2, 0, 0, 0}, 1), false},
      {"only the target versioned", Facts(none, 9), Facts({1, 0, 0, 0}, 1), false},
      {"only the source versioned: dates decide", Facts({1, 0, 0, 0}, 1), Facts(none, 9), false},
      {"no versions, newer date", Facts(none, 9), Facts(none, 1), true},
      {"no versions, same date", Facts(none, 5), Facts(none, 5), false},
      {"no versions, unreadable target date", Facts(none, 5), Facts(none, std::nullopt), true},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareSourceWithTarget(c.source, c.target).newer, c.newer) << c.name;

  // The shown strings fill the overwrite prompt: a zero version prints as "<no version
  // information>" and a missing time as "<unknown date>".
  const SourceNewerResult shown = CompareSourceWithTarget(Facts({1, 2, 3, 4}, 7, u"7/8/2031 9:10:11 PM"),
                                                          Facts(none, std::nullopt));
  EXPECT_EQ(shown.sourceVersion, u"1.2.3.4");
  EXPECT_EQ(shown.targetVersion, u"<no version information>");
  EXPECT_EQ(shown.sourceDate, u"7/8/2031 9:10:11 PM");
  EXPECT_EQ(shown.targetDate, u"<unknown date>");
}

TEST(NativePromptTexts, AreWordForWord) {
  // The message keeps its bare carriage returns; only the question is joined with CR LF pairs.
  EXPECT_EQ(ErrorPromptText(u"Access is denied.\r\rC:\\App\\a.dll"),
            u"Access is denied.\r\rC:\\App\\a.dll\r\n\r\nWould you like to try again?");
  SourceNewerResult facts;
  facts.targetVersion = u"1.0.0.0";
  facts.targetDate = u"1/1/2030 1:00:00 AM";
  facts.sourceVersion = u"2.0.0.0";
  facts.sourceDate = u"2/2/2031 2:00:00 PM";
  EXPECT_EQ(OverwritePromptText(u"C:\\App\\a.dll", facts),
            u"C:\\App\\a.dll\r\rOld file version: 1.0.0.0\rOld file date: 1/1/2030 1:00:00 AM\r\r"
            u"New file version: 2.0.0.0\rNew file date: 2/2/2031 2:00:00 PM\r\rWould you like to overwrite this file?");
}

TEST(NativeProgressArithmetic, CountsOnFromNumbersOnlyAndRunsBackwardsDuringRollback) {
  // Only a whole non-negative decimal counts on: "12abc" and "-7" are treated as 0, giving 5.
  // During rollback the bar runs from the maximum down: 1000 - 300 = 700, and a count past the
  // maximum stops at 0.
  EXPECT_EQ(AddNativeProgress(u"100", 24), 124u);
  EXPECT_EQ(AddNativeProgress(u"", 5), 5u);
  EXPECT_EQ(AddNativeProgress(u"12abc", 5), 5u);
  EXPECT_EQ(AddNativeProgress(u"-7", 5), 5u);
  EXPECT_EQ(ShownProgressPosition(1000, 300, false), 300);
  EXPECT_EQ(ShownProgressPosition(1000, 300, true), 700);
  EXPECT_EQ(ShownProgressPosition(1000, 1000, true), 0);
  EXPECT_EQ(ShownProgressPosition(1000, 1500, true), 0);  // never below the start of the bar
  EXPECT_EQ(ClampToProgressRange(UINT64_MAX), INT64_MAX);
}

}  // namespace
}  // namespace quorvex::testing

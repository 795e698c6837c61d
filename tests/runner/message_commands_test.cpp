// "MessageBox", "MessageBalloon" and "System Tray" through the runner, with
// a display that records what it was asked to show and answers as a user
// would: which box, what the script's result variable then holds, what a
// silent run does (nothing, not even to the result variable), and which
// parameters are runtime errors.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "bootstrap/command_table.h"
#include "engine/variables.h"
#include "runner_test_support.h"
#include "wizard/message_commands.h"
#include "wizard/taskbar_alert.h"

namespace quorvex::testing {
namespace {

class RecordingDisplay final : public MessageDisplay {
 public:
  MessageResult ShowMessage(const MessageRequest& request) override {
    messages.push_back(request);
    return answer;
  }
  void ShowBalloon(const BalloonRequest& request) override { balloons.push_back(request); }
  void ApplyTray(const TrayRequest& request, bool silent) override {
    trays.push_back(request);
    traySilent = silent;
  }
  bool MinimisedToTray() const override { return false; }

  MessageResult answer = MessageResult::Ok;
  std::vector<MessageRequest> messages;
  std::vector<BalloonRequest> balloons;
  std::vector<TrayRequest> trays;
  bool traySilent = false;
};

RunOutcome RunLines(const std::vector<Line>& lines, RecordingDisplay& display, bool silent = false) {
  TestHost host;
  ClearAll();
  host.system.silent = silent;
  EngineState engine;
  host.ProvideRunSteps(engine);
  engine.services.Provide<MessageDisplay>(&display);
  const ScriptImage image = MakeImage(lines);
  ScriptRunner runner(image, StandardCommandTable(), host, engine);
  return runner.Run(u"C:\\Temp\\qvx1\\setup.msi");
}

TEST(MessageBoxCommand, ShowsTheBoxAskedForAndStoresTheAnswer) {
  struct Case {
    const char16_t* icon;
    const char16_t* buttons;
    MessageResult answer;
    MessageIcon shownIcon;
    MessageButtons shownButtons;
    const char16_t* stored;
  };
  const Case cases[] = {
      {u"0", u"0", MessageResult::Abort, MessageIcon::Information, MessageButtons::AbortRetryIgnore, u"ABORT"},
      {u"0", u"0", MessageResult::Ignore, MessageIcon::Information, MessageButtons::AbortRetryIgnore, u"IGNORE"},
      {u"1", u"1", MessageResult::Ok, MessageIcon::Question, MessageButtons::Ok, u"OK"},
      {u"2", u"2", MessageResult::Cancel, MessageIcon::Warning, MessageButtons::OkCancel, u"CANCEL"},
      {u"3", u"3", MessageResult::Retry, MessageIcon::Error, MessageButtons::RetryCancel, u"RETRY"},
      {u"1", u"4", MessageResult::No, MessageIcon::Question, MessageButtons::YesNo, u"NO"},
      {u"1", u"5", MessageResult::Yes, MessageIcon::Question, MessageButtons::YesNoCancel, u"YES"},
      // A box that could not be shown at all leaves an empty answer.
      {u"0", u"1", MessageResult::None, MessageIcon::Information, MessageButtons::Ok, u""},
      // Codes the box does not know: an information box with OK.
      {u"7", u"9", MessageResult::Ok, MessageIcon::Information, MessageButtons::Ok, u"OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(Text(c.icon) + u"/" + c.buttons + u" " + c.stored));
    RecordingDisplay display;
    display.answer = c.answer;
    const RunOutcome outcome =
        RunLines({{u"Set Variable", {u"TITLE", u"Maker App"}},
                  {u"Set Variable", {u"WHO", u"Ada"}},
                  {u"MessageBox", {u"Hello $WHO$", u"Install for $WHO$?", c.icon, c.buttons, u"answer"}},
                  {u"Set Variable", {u"SEEN", u"$ANSWER$"}}},
                 display);
    EXPECT_EQ(outcome.end, RunEnd::Completed);
    ASSERT_EQ(display.messages.size(), 1u);
    const MessageRequest& shown = display.messages.front();
    EXPECT_EQ(shown.caption, u"Maker App - Quorvex Wizard");
    EXPECT_EQ(shown.title, u"Hello Ada");
    EXPECT_EQ(shown.text, u"Install for Ada?");
    EXPECT_EQ(shown.icon, c.shownIcon);
    EXPECT_EQ(shown.buttons, c.shownButtons);
    // The result variable did not exist: it was made under its upper-cased name.
    EXPECT_EQ(GetVariable(u"SEEN"), c.stored);
  }
}

TEST(MessageBoxCommand, ASilentRunShowsNothingAndLeavesTheResultAlone) {
  RecordingDisplay display;
  const RunOutcome outcome = RunLines({{u"Set Variable", {u"KEPT", u"before"}},
                                       {u"MessageBox", {u"T", u"x", u"0", u"4", u"KEPT"}},
                                       {u"MessageBox", {u"T", u"x", u"0", u"4", u"NEVERMADE"}},
                                       {u"MessageBalloon", {u"T", u"x", u"0", u"10"}},
                                       {u"Set Variable", {u"MADE", u"$NEVERMADE$"}}},
                                      display, /*silent=*/true);
  EXPECT_EQ(outcome.end, RunEnd::Completed);
  EXPECT_TRUE(display.messages.empty());
  EXPECT_TRUE(display.balloons.empty());
  EXPECT_EQ(GetVariable(u"KEPT"), u"before");
  // Not created either: its reference expands to itself.
  EXPECT_EQ(GetVariable(u"MADE"), u"$NEVERMADE$");
}

TEST(MessageBoxCommand, ACodeThatIsNotANumberIsARuntimeError) {
  for (const std::vector<Text>& parameters : {std::vector<Text>{u"T", u"x", u"info", u"1", u"R"},
                                              std::vector<Text>{u"T", u"x", u"0", u"", u"R"}}) {
    RecordingDisplay display;
    const RunOutcome outcome = RunLines({{u"MessageBox", parameters}, {u"Set Variable", {u"AFTER", u"ran"}}}, display);
    EXPECT_EQ(outcome.end, RunEnd::RuntimeError);
    EXPECT_TRUE(display.messages.empty());
  }
  // Silent runs check the codes too: the same script fails the same way.
  RecordingDisplay display;
  EXPECT_EQ(RunLines({{u"MessageBox", {u"T", u"x", u"x", u"1", u"R"}}}, display, true).end, RunEnd::RuntimeError);
}

TEST(MessageBalloonCommand, TimeIsKeptBetweenTenAndThirtySecondsAndTheIconChosen) {
  struct Case {
    const char16_t* seconds;
    int32_t shown;
    const char16_t* icon;
    BalloonIcon shownIcon;
  };
  for (const Case& c : {Case{u"5", 10, u"0", BalloonIcon::Information}, Case{u"45", 30, u"1", BalloonIcon::Warning},
                        Case{u"x", 10, u"2", BalloonIcon::Error}, Case{u"20", 20, u"5", BalloonIcon::Information}}) {
    SCOPED_TRACE(TextToUtf8(c.seconds));
    RecordingDisplay display;
    EXPECT_EQ(RunLines({{u"Set Variable", {u"TITLE", u"Maker App"}},
                        {u"MessageBalloon", {u"Done", u"All $TITLE$ files are in place", c.icon, c.seconds}}},
                       display)
                  .end,
              RunEnd::Completed);
    ASSERT_EQ(display.balloons.size(), 1u);
    EXPECT_EQ(display.balloons[0].seconds, c.shown);
    EXPECT_EQ(display.balloons[0].icon, c.shownIcon);
    EXPECT_EQ(display.balloons[0].text, u"All Maker App files are in place");
    EXPECT_EQ(display.balloons[0].tip, u"Maker App");
  }
  RecordingDisplay display;
  EXPECT_EQ(RunLines({{u"MessageBalloon", {u"T", u"x", u"warn", u"10"}}}, display).end, RunEnd::RuntimeError);
}

TEST(SystemTrayCommand, EachParameterCountsOnlyWhenExactlyTrue) {
  RecordingDisplay display;
  RunLines({{u"System Tray", {u"TRUE", u"true", u"TRUE", u"FALSE"}}}, display, /*silent=*/true);
  ASSERT_EQ(display.trays.size(), 1u);
  const TrayRequest& tray = display.trays[0];
  EXPECT_TRUE(tray.hideIntoTray);
  EXPECT_FALSE(tray.showIcon);
  EXPECT_TRUE(tray.restore);
  EXPECT_FALSE(tray.removeIconAndRestore);
  EXPECT_TRUE(display.traySilent);
}

// Around a box the taskbar alert turns PROGRESSMODE to PAUSE (ERROR for an
// error box) and puts the script's own mode back; a second alert while one
// is on keeps what the first one saved, and a restore applies the last
// on/error pair again.
TEST(TaskbarAlert, SavesTheScriptsModeOnceAndPutsItBack) {
  ClearAll();
  SetVariable(u"PROGRESSMODE", u"MARQUEE", u"Test");
  TaskbarAlert alert;
  EXPECT_EQ(alert.Set(true, false), TaskbarState::Paused);
  EXPECT_EQ(GetVariable(u"PROGRESSMODE"), u"PAUSE");
  EXPECT_EQ(alert.Set(true, true), TaskbarState::Error);
  EXPECT_EQ(GetVariable(u"PROGRESSMODE"), u"ERROR");
  SetVariable(u"PROGRESSMODE", u"", u"Test");  // changed behind the alert's back
  // A restore applies the last pair (on, error) again.
  EXPECT_EQ(alert.Set(false, false, /*restore=*/true), TaskbarState::Error);
  EXPECT_EQ(alert.Set(false, false), TaskbarState::Indeterminate);
  // The last pair is off now: a restore changes nothing.
  EXPECT_EQ(alert.Set(true, true, /*restore=*/true), TaskbarState::Indeterminate);
  EXPECT_EQ(GetVariable(u"PROGRESSMODE"), u"MARQUEE");
}

}  // namespace
}  // namespace quorvex::testing

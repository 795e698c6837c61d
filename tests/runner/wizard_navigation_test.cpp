// "Wizard Loop", "Display Dialog" and "Hide Dialog" through the runner, with
// pages that answer as a user would: which pages a sequence of answers
// shows, what the result variable then holds, that the lines between pages
// never run, conditional pages skipped both ways, pages left up without
// waiting, binding order, and silent runs that go straight through.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "engine/dialog_service.h"
#include "engine/variables.h"
#include "runner_test_support.h"
#include "wizard/wizard_navigation.h"

namespace quorvex::testing {
namespace {

class AnsweringPages final : public WizardPages, public DialogService {
 public:
  PageOutcome ShowDialog(TextView key, bool wait) override {
    shown.emplace_back(key);
    calls.push_back(u"show " + Text(key) + (wait ? u"" : u" up"));
    if (!wait) return PageOutcome{kResultNotModal, 4242, {}};
    if (answers.empty()) return PageOutcome{kResultCancel, 0, {}};
    PageOutcome answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void HideCurrentDialog() override { calls.push_back(u"hide"); }
  void ShowProgress(TextView text, int32_t position) override {
    calls.push_back(u"progress " + Text(text) + u" " + IntToText(position));
  }
  void StartDialogs(TextView) override {}
  intptr_t RegisterDialog(TextView, TextView) override { return 0; }
  void BindDialog(TextView key) override { calls.push_back(u"bind " + Text(key)); }
  void UnbindDialog(TextView key) override { calls.push_back(u"unbind " + Text(key)); }
  void StopDialogs() override {}

  std::deque<PageOutcome> answers;
  std::vector<Text> shown;
  std::vector<Text> calls;
};

PageOutcome Next() { return {kResultNext, 0, {}}; }
PageOutcome Back() { return {kResultBack, 0, {}}; }
PageOutcome Cancel() { return {kResultCancel, 0, {}}; }
PageOutcome Custom(Text name) { return {kResultCustom, 0, std::move(name)}; }

RunOutcome RunWizard(const std::vector<Line>& lines, AnsweringPages* pages, bool silent = false) {
  TestHost host;
  ClearAll();
  host.system.silent = silent;
  EngineState engine;
  host.ProvideRunSteps(engine);
  const ScriptImage image = MakeImage(lines);
  WizardNavigation navigation(image, pages);
  engine.services.Provide<WizardNavigation>(&navigation);
  engine.services.Provide<WizardSteps>(&navigation);
  engine.services.Provide<DialogService>(pages);
  ScriptRunner runner(image, TestCommandTable(), host, engine);
  return runner.Run(u"C:\\Temp\\qvx1\\setup.msi");
}

Line Page(const char16_t* name, const char16_t* condition = u"", const char16_t* skipWhen = u"") {
  return Line(u"Display Dialog", {name, u"WIZARD", u"TRUE", condition, u"", skipWhen});
}

Line CommentedOut(Line line) {
  line.commentedOut = true;
  return line;
}

// Pages at lines 2 (A), 4 (B) and 5 (C); the commented-out page between
// them is never shown.
const std::vector<Line> kThreePages = {
    {u"Set Variable", {u"SKIPB", u"FALSE"}},
    {u"Wizard Loop"},
    Page(u"a"),
    CommentedOut(Page(u"hidden")),
    Page(u"b", u"$SKIPB$", u"TRUE"),
    Page(u"c"),
    {u"End"},
    {u"Trace", {u"after"}},
};

TEST(WizardNavigation, AnswersStepThroughThePagesAndLeaveAtTheEnd) {
  struct Case {
    const char* name;
    std::vector<PageOutcome> answers;
    std::vector<Text> shown;
    const char16_t* wizard;
  };
  const Case cases[] = {
      {"next next back next next", {Next(), Next(), Back(), Next(), Next()}, {u"2", u"4", u"5", u"4", u"5"}, u"NEXT"},
      {"back on the first page", {Back()}, {u"2"}, u"BACK"},
      {"cancel on the second page", {Next(), Cancel()}, {u"2", u"4"}, u"CANCEL"},
      {"custom results keep the direction", {Next(), Custom(u"btnHelp"), Custom(u"btnMore")},
       {u"2", u"4", u"5"}, u"BTNMORE"},
      // After Back, a custom result on the first page goes on backwards: out.
      {"custom result after back", {Next(), Back(), Custom(u"x")}, {u"2", u"4", u"2"}, u"X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnsweringPages pages;
    pages.answers.assign(c.answers.begin(), c.answers.end());
    const RunOutcome outcome = RunWizard(kThreePages, &pages);
    EXPECT_EQ(outcome.end, RunEnd::Completed);
    EXPECT_EQ(pages.shown, c.shown);
    EXPECT_TRUE(pages.answers.empty());
    EXPECT_EQ(GetVariable(u"WIZARD"), c.wizard);
    EXPECT_EQ(GetVariable(u"TRACE"), u"after;");
  }
}

TEST(WizardNavigation, AConditionalPageIsSkippedInBothDirections) {
  std::vector<Line> lines = kThreePages;
  lines[0] = Line(u"Set Variable", {u"SKIPB", u"TRUE"});
  AnsweringPages pages;
  pages.answers = {Next(), Back(), Next(), Next()};
  RunWizard(lines, &pages);
  EXPECT_EQ(pages.shown, (std::vector<Text>{u"2", u"5", u"2", u"5"}));
  EXPECT_EQ(GetVariable(u"WIZARD"), u"NEXT");
}

TEST(WizardNavigation, APageLeftUpGivesItsWindowUntilHidden) {
  AnsweringPages pages;
  pages.answers = {Next()};
  RunWizard({{u"Display Dialog", {u"progress", u"RESULT", u"FALSE"}},
             {u"Set Variable", {u"SEEN", u"$WINDOWHANDLE$/$RESULT$"}},
             {u"Set Variable", {u"PROGRESS", u"40"}},
             {u"Set Variable", {u"PROGRESSTEXT", u"Copying"}},
             {u"Hide Dialog"},
             {u"Set Variable", {u"PROGRESS", u"80"}},
             {u"Display Dialog", {u"finish", u"RESULT", u"TRUE"}}},
            &pages);
  EXPECT_EQ(GetVariable(u"SEEN"), u"4242/NOTMODAL");
  EXPECT_EQ(GetVariable(u"WINDOWHANDLE"), u"0");
  EXPECT_EQ(GetVariable(u"RESULT"), u"NEXT");
  // Progress reaches the page only while it is up; the hidden page is
  // unbound before the next one is bound.
  EXPECT_EQ(pages.calls, (std::vector<Text>{u"bind 0", u"show 0 up", u"progress  40", u"progress Copying 40",
                                            u"hide", u"unbind 0", u"bind 6", u"show 6"}));
}

// Parameters left out at the end of a line read as empty, also on the
// script's last line, where reading past them would leave the list.
TEST(WizardNavigation, APageLineMayLeaveOutItsLastParameters) {
  AnsweringPages pages;
  pages.answers = {Next(), Next()};
  const RunOutcome outcome = RunWizard({{u"Display Dialog", {u"welcome", u"FIRST", u"TRUE"}},
                                        {u"Display Dialog", {u"finish"}}},
                                       &pages);
  EXPECT_EQ(outcome.end, RunEnd::Completed);
  EXPECT_EQ(pages.calls, (std::vector<Text>{u"bind 0", u"show 0", u"unbind 0", u"bind 1", u"show 1 up"}));
  EXPECT_EQ(GetVariable(u"FIRST"), u"NEXT");
}

TEST(WizardNavigation, ASilentRunShowsNothingAndGoesStraightThrough) {
  AnsweringPages pages;
  RunWizard({{u"Display Dialog", {u"progress", u"UP", u"FALSE"}},
             {u"Hide Dialog"},
             {u"Wizard Loop"},
             Page(u"a"),
             Page(u"b"),
             {u"End"},
             {u"Trace", {u"after"}}},
            &pages, true);
  EXPECT_TRUE(pages.shown.empty());
  EXPECT_EQ(GetVariable(u"UP"), u"NOTMODAL");
  EXPECT_EQ(GetVariable(u"WINDOWHANDLE"), u"0");
  EXPECT_EQ(GetVariable(u"WIZARD"), u"NEXT");
  EXPECT_EQ(GetVariable(u"TRACE"), u"after;");
}

}  // namespace
}  // namespace quorvex::testing

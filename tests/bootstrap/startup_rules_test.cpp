// The portable rules of the start-up: the support folder's name, the place
// of the preparing form, the dialogs loaded at start and the failure table.
#include <gtest/gtest.h>

#include <set>

#include "bootstrap/startup_failure.h"
#include "bootstrap/startup_layout.h"
#include "bootstrap/support_folder_name.h"
#include "engine/script/script_reader.h"
#include "engine/script/script_writer.h"

namespace quorvex {
namespace {

TEST(SupportFolderName, TakesTheFirstNumberWithNeitherFileNorFolder) {
  // qvx1 is a folder and qvx2 a file: both count as taken.
  const std::set<Text> taken = {u"C:\\Temp\\qvx1", u"C:\\Temp\\qvx2", u"C:\\Temp\\qvx4"};
  std::vector<Text> asked;
  const auto exists = [&](TextView path) {
    asked.emplace_back(path);
    return taken.count(Text(path)) > 0;
  };
  EXPECT_EQ(ChooseSupportFolder(u"C:\\Temp\\", exists), u"C:\\Temp\\qvx3\\");
  // The names asked about have no trailing backslash, so a file matches too.
  EXPECT_EQ(asked, (std::vector<Text>{u"C:\\Temp\\qvx1", u"C:\\Temp\\qvx2", u"C:\\Temp\\qvx3"}));

  EXPECT_EQ(ChooseSupportFolder(u"C:\\Temp\\", [](TextView) { return false; }), u"C:\\Temp\\qvx1\\");
}

TEST(SupportFolderName, GivesUpInsteadOfSearchingForever) {
  uint32_t questions = 0;
  const auto everythingExists = [&](TextView) {
    ++questions;
    return true;
  };
  EXPECT_EQ(ChooseSupportFolder(u"C:\\Temp\\", everythingExists), u"");
  EXPECT_EQ(questions, kMaximumSupportFolderNumber);
}

TEST(StartupLayout, PreparingFormSitsBelowTheSplashWithinTheScreen) {
  const struct {
    ScreenRect splash;
    int32_t formWidth, formHeight, screenWidth, screenHeight;
    ScreenPoint expected;
  } cases[] = {
      // Room enough: half the splash width plus 50 right of its left edge,
      // 25 below it.
      {{100, 100, 400, 300}, 300, 120, 1920, 1080, {350, 425}},
      // An odd splash width halves downwards.
      {{100, 100, 401, 300}, 300, 120, 1920, 1080, {350, 425}},
      // Too low: the top is pulled up to leave 45 pixels below the form.
      {{300, 400, 500, 500}, 300, 120, 1024, 1000, {600, 835}},
      // Too far right: the left is pulled in to leave 25 pixels.
      {{600, 100, 800, 200}, 420, 150, 1280, 1024, {835, 325}},
  };
  for (const auto& c : cases) {
    const ScreenPoint place = PreparingFormBesideSplash(c.splash, c.formWidth, c.formHeight, c.screenWidth,
                                                        c.screenHeight);
    EXPECT_EQ(place.left, c.expected.left);
    EXPECT_EQ(place.top, c.expected.top);
  }
  const ScreenPoint centre = CentredOn(1920, 1080, 420, 151);
  EXPECT_EQ(centre.left, 750);
  EXPECT_EQ(centre.top, 464);
}

TEST(StartupLayout, ActiveDialogLinesSkipCommentedOutAndOtherCommands) {
  CompiledScript script;
  const std::vector<std::pair<Text, bool>> lines = {
      {u"Display Dialog", false}, {u"Set Variable", false},  {u"Display Dialog", true},
      {u"Wizard Loop", false},    {u"display dialog", false}, {u"Display Dialog", false},
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    CompiledScriptLine line;
    line.command = lines[i].first;
    line.commentedOut = lines[i].second;
    line.lineKey = u"{00000000-0000-0000-0000-00000000000" + IntToText(static_cast<int64_t>(i)) + u"}";
    script.lines.push_back(line);
  }
  const ScriptImage image = ReadScriptImage(WriteCompiledScript(script));
  EXPECT_EQ(ActiveDialogLines(image), (std::vector<size_t>{0, 5}));
}

Text Bracketed(TextView english) { return u"[" + Text(english) + u"]"; }

TEST(StartupFailure, EachFailureHasItsExitCodeAndMessage) {
  const struct {
    StartupFailureKind kind;
    int32_t exitCode;
    const char16_t* message;
  } cases[] = {
      // Not a translatable message: the text stays English.
      {StartupFailureKind::NoScript, 13, u"For internal use only"},
      {StartupFailureKind::ResourceMissing, 14, u"[Setup resource not found]"},
      {StartupFailureKind::ResourceExtractionFailed, 15, u"[Setup resource decompression failure]"},
      {StartupFailureKind::UnhandledError, 11, u"[Runtime error in install: ]Access denied"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RuleFor(c.kind).exitCode, c.exitCode);
    EXPECT_EQ(StartupFailureMessage(c.kind, u"Access denied", &Bracketed), Text(c.message));
  }
  EXPECT_EQ(StartupFailureMessage(StartupFailureKind::UnhandledError, u"x", nullptr), u"Runtime error in install: x");
}

}  // namespace
}  // namespace quorvex

/*
 * Checks BuildSettings, built from a flat list of name and value pairs. ExpandSettings replaces
 * #NAME# references pass after pass, matching names regardless of case and leaving unknown ones as
 * written. Self-references stop after kMaxPasses passes or near kMaxLength. BuildSettingIsTrue
 * accepts true and -1 but not yes.
 */
#include "engine/script/build_settings.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

TEST(BuildSettings, ExpandsReferencesPassAfterPass) {
  // name repeats Name when case is ignored, and the first definition, Demo, wins.
  const BuildSettings settings({u"A", u"#B#!", u"B", u"x", u"Name", u"Demo", u"name", u"shadowed"});
  // #A# becomes #B#! on the first pass and x! on the second.
  EXPECT_EQ(settings.ExpandSettings(u"#A#"), u"x!");
  EXPECT_EQ(settings.ExpandSettings(u"#name# #NAME#"), u"Demo Demo");
  EXPECT_EQ(settings.ExpandSettings(u"#UNDEFINED# and #B#"), u"#UNDEFINED# and x");
  EXPECT_EQ(settings.ExpandSettings(u"no settings"), u"no settings");
  EXPECT_EQ(settings.GetBuildSetting(u"NAME"), u"Demo");
  EXPECT_EQ(settings.GetBuildSetting(u"missing"), u"");
}

TEST(BuildSettings, SelfReferencesAreBounded) {
  const BuildSettings growing({u"LOOP", u"#LOOP#+"});
  const Text grown = growing.ExpandSettings(u"#LOOP#");
  // Each pass adds one +, so the reference survives with kMaxPasses of them after it.
  EXPECT_EQ(grown, u"#LOOP#" + Text(BuildSettings::kMaxPasses, u'+'));

  const BuildSettings doubling({u"D", u"#D##D#"});
  EXPECT_LE(doubling.ExpandSettings(u"#D#").size(), 2 * BuildSettings::kMaxLength);

  const BuildSettings cycle({u"P", u"#Q#", u"Q", u"#P#"});
  // P and Q swap on every pass, so which one is left depends on the pass count.
  EXPECT_EQ(cycle.ExpandSettings(u"#P#").front(), u'#');  // returns, whatever the parity
}

TEST(BuildSettings, TruthOfASetting) {
  const BuildSettings settings({u"SINGLEINSTANCE", u"true", u"CACHESOURCES", u"-1", u"LOADOLDDATA", u"yes"});
  EXPECT_TRUE(settings.BuildSettingIsTrue(u"SingleInstance"));
  EXPECT_TRUE(settings.BuildSettingIsTrue(u"CACHESOURCES"));
  EXPECT_FALSE(settings.BuildSettingIsTrue(u"LOADOLDDATA"));
  EXPECT_FALSE(settings.BuildSettingIsTrue(u"UNDEFINED"));
}

}  // namespace
}  // namespace quorvex

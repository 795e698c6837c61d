/*
 * Tests the value helpers that work on the process-wide variable store, which SetUp and TearDown
 * clear so no test sees another's variables. They cover truth text, variable-name extraction, path
 * and nested expansion, newline markers and comma text. They also cover how values are localized
 * under the LOCMODE build setting.
 */
#include "engine/value_helpers.h"

#include <gtest/gtest.h>

#include "engine/script/build_settings.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

class ValueHelpers : public ::testing::Test {
 protected:
  void SetUp() override { ClearAll(); }
  void TearDown() override { ClearAll(); }
};

TEST_F(ValueHelpers, BooleansAndVariableNames) {
  // Only "TRUE" in any case and "-1" count as true; "1", "yes" and padded forms do not.
  for (TextView yes : {u"TRUE", u"true", u"True", u"-1"}) EXPECT_TRUE(IsTrue(yes)) << TextToUtf8(yes);
  for (TextView no : {u"1", u"yes", u"FALSE", u"", u" TRUE", u"-1 "}) EXPECT_FALSE(IsTrue(no)) << TextToUtf8(no);
  EXPECT_EQ(BoolText(true), u"TRUE");
  EXPECT_EQ(BoolText(false), u"FALSE");

  EXPECT_EQ(VariableNameOf(u"$A$"), u"A");
  // A name comes back only for text that is exactly one $NAME$ with a non-empty name. An extra "$"
  // or a missing pair gives empty text.
  EXPECT_EQ(VariableNameOf(u"$A$B$"), u"");
  EXPECT_EQ(VariableNameOf(u"A"), u"");
  EXPECT_EQ(VariableNameOf(u"$"), u"");
  EXPECT_EQ(VariableNameOf(u"$$"), u"");
}

TEST_F(ValueHelpers, ExpandPathKeepsUncPrefix) {
  SetVariable(u"SHARE", u"\\\\server\\share\\", u"Test");
  SetVariable(u"DIR", u"C:\\App\\", u"Test");
  // Doubled backslashes collapse after expansion, but the leading pair of a UNC path stays,
  // whether written out or supplied by a variable.
  EXPECT_EQ(ExpandPath(u"\\\\server\\share\\\\dir"), u"\\\\server\\share\\dir");
  EXPECT_EQ(ExpandPath(u"$SHARE$\\dir"), u"\\\\server\\share\\dir");
  EXPECT_EQ(ExpandPath(u"$DIR$\\bin\\\\x.exe"), u"C:\\App\\bin\\x.exe");
}

TEST_F(ValueHelpers, GetExpandedVariable) {
  SetVariable(u"INNER", u"in", u"Test");
  SetVariable(u"OUTER", u"[$INNER$]", u"Test");
  EXPECT_EQ(GetExpandedVariable(u"OUTER"), u"[in]");
  EXPECT_EQ(GetExpandedVariable(u"$outer$"), u"[in]");
  // A missing variable gives this fixed text, not an empty string, whether named bare or in "$"
  // signs.
  EXPECT_EQ(GetExpandedVariable(u"MISSING"), u"$ZARPNX$");
  EXPECT_EQ(GetExpandedVariable(u"$MISSING$"), u"$ZARPNX$");
}

TEST_F(ValueHelpers, LineBreaksAndCommaText) {
  // Only CR LF becomes the marker and a lone LF stays. On the way back the marker is matched
  // without regard to case.
  EXPECT_EQ(NewlinesToText(u"a\r\nb\nc"), u"a$NEWLINE$b\nc");
  EXPECT_EQ(TextToNewlines(u"a$newline$b$NEWLINE$"), u"a\r\nb\r\n");
  // Items with spaces gain quotes, quotes around items that need none are dropped, and empty items
  // survive.
  EXPECT_EQ(NormalizeCommaText(u"one two,\"three\",four"), u"\"one two\",three,four");
  EXPECT_EQ(NormalizeCommaText(u"a,,b"), u"a,,b");
}

class Localization : public ::testing::Test {
 protected:
  // The cases read as: an entry sits at the key's position in the first list plus the index minus
  // one. So {LINE-1} at position 0 with index 2 reaches slot 1, "Next"/"Weiter". GREETING at
  // position 3 with index 5 would reach slot 7, past the four entries.
  TTranslationLists lists{HashedTextList({u"{LINE-1}", u"", u"{LINE-2}", Text(LocalizationVariableKey(u"GREETING"))}),
                          {u"Welcome", u"Next", u"Finish", u"Hello"},
                          {u"Willkommen", u"Weiter", u"Fertig #PRODUCT#", u"Hallo"}};

  static BuildSettings Settings(std::vector<Text> pairs) { return BuildSettings(std::move(pairs)); }
};

TEST_F(Localization, NewOnlyTranslatesUnchangedValues) {
  const BuildSettings defaults = Settings({u"PRODUCT", u"Demo"});  // no #LOCMODE#: NEWONLY
  EXPECT_EQ(LocalizeValue(u"Welcome", u"{line-1}", 1, defaults, lists), u"Willkommen");
  EXPECT_EQ(LocalizeValue(u"Next", u"{LINE-1}", 2, defaults, lists), u"Weiter");
  // NEWONLY translates only a value still equal to the default text; the key itself matches
  // without regard to case.
  EXPECT_EQ(LocalizeValue(u"Changed by the script", u"{LINE-1}", 1, defaults, lists), u"Changed by the script");
  // The translation's #PRODUCT# is filled in from the build settings.
  EXPECT_EQ(LocalizeValue(u"Finish", u"{LINE-2}", 1, defaults, lists), u"Fertig Demo");
  EXPECT_EQ(LocalizeValue(u"Welcome", u"{UNKNOWN}", 1, defaults, lists), u"Welcome");
  // An entry beyond the lists is left alone rather than read out of range.
  EXPECT_EQ(LocalizeValue(u"Hello", LocalizationVariableKey(u"GREETING"), 5, defaults, lists), u"Hello");
}

TEST_F(Localization, ModesSelectWhatIsTranslated) {
  const BuildSettings all = Settings({u"LOCMODE", u"ALL"});
  // ALL translates even a changed value. VARSONLY, in any case, translates only variable keys. An
  // empty LOCMODE acts like ALL for this case.
  EXPECT_EQ(LocalizeValue(u"Changed by the script", u"{LINE-1}", 1, all, lists), u"Willkommen");

  const BuildSettings varsOnly = Settings({u"LOCMODE", u"varsonly"});
  EXPECT_EQ(LocalizeValue(u"Welcome", u"{LINE-1}", 1, varsOnly, lists), u"Welcome");
  EXPECT_EQ(LocalizeValue(u"Anything", LocalizationVariableKey(u"GREETING"), 1, varsOnly, lists), u"Hallo");

  const BuildSettings empty = Settings({u"LOCMODE", u""});
  EXPECT_EQ(LocalizeValue(u"Changed", u"{LINE-1}", 1, empty, lists), u"Willkommen");
}

}  // namespace
}  // namespace quorvex

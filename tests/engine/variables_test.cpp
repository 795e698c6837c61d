/*
 * Tests the process-wide variable helpers. SetVariable and AssignVariable take an origin, and
 * names given on the command line are guarded from some origins. The whole store travels as comma
 * text and comes back unchanged, and deletion ignores case.
 */
#include "engine/variables.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

// The helpers work on the process-wide store and command-line lists, which
// each test starts from empty.
class EngineVariables : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    ClearAll();
    CommandLineLists() = TCommandLineLists{};
  }
};

// A value that is only a reference to the variable's own name, in any case, is stored as empty,
// yet the name exists. A reference with other text around it is kept as written.
TEST_F(EngineVariables, SetVariableNeverStoresAReferenceToItself) {
  SetVariable(u"A", u"$a$", u"Set Variable Action");
  EXPECT_TRUE(VariableExists(u"A"));
  EXPECT_EQ(GetVariable(u"A"), u"");
  SetVariable(u"A", u"value", u"Set Variable Action");
  SetVariable(u"A", u"$A$", u"Set Variable Action");
  EXPECT_EQ(GetVariable(u"A"), u"");
  SetVariable(u"A", u"$A$x", u"Set Variable Action");
  EXPECT_EQ(GetVariable(u"A"), u"$A$x");
  // An empty name is ignored, so the count stays at 1.
  SetVariable(u"", u"x", u"Set Variable Action");
  EXPECT_EQ(Variables().Count(), 1);
}

TEST_F(EngineVariables, EqualsListProtectsOnlyInSilentRuns) {
  CommandLineLists().equalsList = {{u"TARGETDIR", u"C:\\X"}};
  SetVariable(u"TARGETDIR", u"C:\\X", kOriginInjectOverride);
  SetVariable(u"SILENT", u"FALSE", u"Initialization");
  SetVariable(u"TargetDir", u"C:\\Script", u"Set Variable Action");
  // With SILENT false, the script's write goes through even though TARGETDIR is in the equals
  // list.
  EXPECT_EQ(GetVariable(u"TARGETDIR"), u"C:\\Script");

  SetVariable(u"TARGETDIR", u"C:\\X", kOriginInjectOverride);
  SetVariable(u"SILENT", u"true", u"Initialization");
  // In a silent run, writes from each of these origins, kOriginInjectOverrideEx among them, are
  // refused.
  for (TextView origin : {TextView(u"Set Variable Action"), TextView(u"Bootstrap"), kOriginInjectOverrideEx}) {
    SetVariable(u"targetdir", u"C:\\Script", origin);
    AssignVariable(u"TARGETDIR", u"C:\\Other", origin);
    EXPECT_EQ(GetVariable(u"TARGETDIR"), u"C:\\X") << TextToUtf8(origin);
  }
  // kOriginInjectOverride still gets through.
  AssignVariable(u"TARGETDIR", u"C:\\Injected", kOriginInjectOverride);
  EXPECT_EQ(GetVariable(u"TARGETDIR"), u"C:\\Injected");
  // A name that only occurs as a value is not protected.
  CommandLineLists().equalsList = {{u"NAME", u"TARGETDIR"}};
  SetVariable(u"TARGETDIR", u"C:\\Free", u"Set Variable Action");
  EXPECT_EQ(GetVariable(u"TARGETDIR"), u"C:\\Free");
}

TEST_F(EngineVariables, ColonListProtectsInEveryMode) {
  CommandLineLists().colonList = {{u"MODE", u"repair"}};
  SetVariable(u"SILENT", u"FALSE", u"Initialization");
  SetVariable(u"MODE", u"repair", kOriginInjectOverrideEx);
  SetVariable(u"mode", u"install", u"Set Variable Action");
  // Here kOriginInjectOverride is refused and kOriginInjectOverrideEx is allowed, the reverse of
  // the equals list.
  AssignVariable(u"MODE", u"install", kOriginInjectOverride);
  EXPECT_EQ(GetVariable(u"MODE"), u"repair");
  AssignVariable(u"MODE", u"modify", kOriginInjectOverrideEx);
  EXPECT_EQ(GetVariable(u"MODE"), u"modify");
}

TEST_F(EngineVariables, AllVariablesTravelAsCommaText) {
  SetVariable(u"NAME", u"value with spaces", u"Test");
  SetVariable(u"EMPTY", u"", u"Test");
  SetVariable(u"QUOTE", u"say \"hi\", then go", u"Test");
  SetVariable(u"PATH", u"C:\\Program Files\\", u"Test");
  // The round trip must keep spaces, quotes, commas, an empty value, a trailing backslash and the
  // order of names.
  const Text text = GetAllAsText();
  std::vector<Text> before;
  Variables().GetPairs(before);

  ClearAll();
  EXPECT_EQ(Variables().Count(), 0);
  SetAllFromText(text);
  std::vector<Text> after;
  Variables().GetPairs(after);
  EXPECT_EQ(after, before);

  // An odd last item is ignored; values are stored without protection.
  CommandLineLists().colonList = {{u"NAME", u"cmd"}};
  SetAllFromText(u"NAME,plugin,ORPHAN");
  EXPECT_EQ(GetVariable(u"NAME"), u"plugin");
  EXPECT_FALSE(VariableExists(u"ORPHAN"));
}

TEST_F(EngineVariables, DeleteVariable) {
  SetVariable(u"A", u"1", u"Test");
  // Deletion matches without regard to case; missing and empty names change nothing.
  DeleteVariable(u"a");
  DeleteVariable(u"missing");
  DeleteVariable(u"");
  EXPECT_FALSE(VariableExists(u"A"));
}

}  // namespace
}  // namespace quorvex

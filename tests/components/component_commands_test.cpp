// The component commands on the process-wide model, as the runner calls
// them: parameter forms, result variables and the cases that change nothing.
#include "components/component_commands.h"

#include "components/component_model.h"
#include "engine/engine_error.h"
#include "tests/commands/command_test_support.h"

namespace quorvex::testing {
namespace {

using Texts = std::vector<Text>;

// Runs the component commands through the runner against the process-wide model. The model is
// reset before and after each test so definitions cannot leak into another test.
class ComponentCommand : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    Components() = ComponentModel{};
  }
  void TearDown() override {
    Components() = ComponentModel{};
    CommandTest::TearDown();
  }

  void Define(TextView name, TextView selected, TextView description = u"") {
    Run(RunDefineComponent, u"Define Component", {name, selected, description});
  }
  Text StateOf(TextView name) {
    // The second parameter names the result variable, which is then read back with Get.
    Run(RunGetComponentState, u"Get Component State", {name, u"STATE"});
    return Get(u"STATE");
  }
  Text SpaceOf(TextView name) {
    Run(RunGetComponentSpace, u"Get Component Space", {name, u"SPACE"});
    return Get(u"SPACE");
  }

  // Bound once to the global model. The resets assign a fresh model into the same object, so this
  // reference stays valid.
  ComponentModel& model = Components();
};

TEST_F(ComponentCommand, DefineExpandsItsTextsAndReadsTheFlag) {
  Set(u"PRODUCT", u"Viewer");
  // Both the name and the description are expanded. The flag -1 counts as selected and "no" as
  // unselected, and they are stored as TRUE and FALSE.
  Define(u"$PRODUCT$\\Plugins", u"-1", u"Plug-ins of $PRODUCT$");
  Define(u"Docs", u"no");
  EXPECT_EQ(model.names, (Texts{u"Viewer\\Plugins", u"Docs"}));
  EXPECT_EQ(model.states, (Texts{u"TRUE", u"FALSE"}));
  EXPECT_EQ(model.ComponentDescription(u"Viewer\\Plugins"), u"Plug-ins of Viewer");
}

// The name and the description are translated as the first and second
// texts of the line; the translated component keeps the size given to the
// untranslated name.
TEST_F(ComponentCommand, ATranslatedComponentKeepsItsSize) {
  // Defined directly on the model, with its size set before any translation takes place.
  model.DefineComponent(u"Tools", u"", true);
  model.SetComponentSpace(u"Tools", 2048);
  Set(u"LANGUAGE", u"German");
  // With LANGUAGE set to German, the define finds Tools and All tools in the source row and takes
  // the German row's texts instead.
  engine.translations = {HashedTextList({Text(kLineKey)}), {u"Tools", u"All tools"}, {u"Werkzeuge", u"Alle"}};
  Define(u"Tools", u"TRUE", u"All tools");
  // The untranslated Tools stays, and Werkzeuge is added as a second component.
  EXPECT_EQ(model.names, (Texts{u"Tools", u"Werkzeuge"}));
  EXPECT_EQ(model.ComponentDescription(u"Werkzeuge"), u"Alle");
  EXPECT_EQ(model.ComponentSize(u"Werkzeuge"), 2048);
}

TEST_F(ComponentCommand, StateFollowsDefinitionsDeletionsAndSettings) {
  struct Step {
    CommandHandler handler;
    TextView p1, p2;
  };
  // The lower-case a in some steps and the flag "true" show that names and flags match without
  // regard to case.
  const Step defineOn{RunDefineComponent, u"A", u"TRUE"}, defineOff{RunDefineComponent, u"a", u"FALSE"},
      remove{RunDeleteComponent, u"A", u""}, setOff{RunSetComponentState, u"a", u"FALSE"},
      setOn{RunSetComponentState, u"A", u"true"};
  struct Case {
    const char* what;
    std::vector<Step> steps;
    TextView state;
  };
  // A second definition keeps the first state, and a deleted component reads as unselected.
  // Defining it again selects it even when defined off, because the kept state is TRUE. Setting a
  // state on a component never defined has no effect.
  const Case cases[] = {
      {"defined selected", {defineOn}, u"TRUE"},
      {"defined unselected", {defineOff}, u"FALSE"},
      {"second definition keeps the state", {defineOn, defineOff}, u"TRUE"},
      {"deleted but selected", {defineOn, remove}, u"FALSE"},
      {"deleted then defined", {defineOn, remove, defineOff}, u"TRUE"},
      {"state set off", {defineOn, setOff}, u"FALSE"},
      {"state set on", {defineOff, setOn}, u"TRUE"},
      {"never defined", {setOn, remove}, u"FALSE"},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty model, so the steps of earlier cases do not carry over.
    Components() = ComponentModel{};
    for (const Step& step : c.steps) Run(step.handler, u"Component", {step.p1, step.p2, u""});
    EXPECT_EQ(StateOf(u"A"), c.state) << c.what;
  }
  // The model still holds the last case, where setting and deleting an undefined component created
  // no entries in either list.
  EXPECT_TRUE(model.names.empty());
  EXPECT_TRUE(model.deleted.empty());
}

TEST_F(ComponentCommand, ResultsGoToDeclaredOutputsOnly) {
  Define(u"A", u"TRUE");
  // An empty result name makes the commands write no variable at all.
  Run(RunGetComponentState, u"Get Component State", {u"A", u""});
  Run(RunGetComponentSpace, u"Get Component Space", {u"A", u""});
  EXPECT_EQ(GetAllAsText(), u"");
  // The result name is used as written, dollar signs included, so no variable named Chosen is
  // made.
  Run(RunGetComponentState, u"Get Component State", {u"A", u"$Chosen$"});
  EXPECT_EQ(Get(u"$Chosen$"), u"TRUE");
  EXPECT_FALSE(VariableExists(u"Chosen"));
  // The command line's NAME:VALUE wins over the result.
  CommandLineLists().colonList = {{u"PINNED", u"kept"}};
  Set(u"PINNED", u"kept");
  Run(RunGetComponentState, u"Get Component State", {u"A", u"PINNED"});
  EXPECT_EQ(Get(u"PINNED"), u"kept");
}

TEST_F(ComponentCommand, SpaceIsSetOnlyFromA64BitNumber) {
  Define(u"A", u"TRUE");
  // 8589934592 does not fit in 32 bits, so this checks that the full 64-bit value is kept.
  Set(u"BIG", u"8589934592");
  Run(RunSetComponentSpace, u"Set Component Space", {u"A", u"$BIG$"});
  EXPECT_EQ(SpaceOf(u"a"), u"8589934592");
  // Units, an empty value, hex, overflow and fractions are each rejected, and the stored size
  // stays as it was.
  for (const TextView size : {u"12 MB", u"", u"0x10", u"99999999999999999999", u"1.5"}) {
    Run(RunSetComponentSpace, u"Set Component Space", {u"A", size});
    EXPECT_EQ(SpaceOf(u"A"), u"8589934592") << TextToUtf8(size);
  }
  // Setting space on an undefined component adds nothing, and its space reads 0.
  Run(RunSetComponentSpace, u"Set Component Space", {u"Missing", u"5"});
  EXPECT_EQ(SpaceOf(u"Missing"), u"0");
  // The sizes list is flat: a name followed by its number.
  EXPECT_EQ(model.sizes, (Texts{u"A", u"8589934592"}));
}

// Without a name: what the selection requires beyond what is installed,
// negative when the user deselected everything in maintenance.
TEST_F(ComponentCommand, SpaceWithoutANameIsTheRequiredSpace) {
  Define(u"A", u"TRUE");
  Define(u"B", u"TRUE");
  Run(RunSetComponentSpace, u"Set Component Space", {u"A", u"300"});
  Run(RunSetComponentSpace, u"Set Component Space", {u"B", u"50"});
  // With nothing installed, the required space is the sum of the selected sizes: 300 + 50 = 350.
  EXPECT_EQ(SpaceOf(u""), u"350");
  model.installedTotal = 350;
  Run(RunSetComponentState, u"Set Component State", {u"A", u"FALSE"});
  Run(RunSetComponentState, u"Set Component State", {u"B", u"FALSE"});
  // With nothing selected and 350 installed, the required space is 0 - 350 = -350.
  EXPECT_EQ(SpaceOf(u""), u"-350");
}

TEST_F(ComponentCommand, ChoiceAndVisibilityFlags) {
  Define(u"Tools", u"TRUE");
  Run(RunSetComponentChoice, u"Set Component Choice", {u"Tools", u"FALSE"});
  Run(RunSetComponentVisibility, u"Set Component Visibility", {u"Tools", u"FALSE"});
  // Ghost was never defined, so it is not added to the fixed list.
  Run(RunSetComponentChoice, u"Set Component Choice", {u"Ghost", u"FALSE"});
  // Both flags reach Tools\Extras through its ancestor Tools, although Extras was never defined.
  EXPECT_TRUE(model.IsFixed(u"Tools\\Extras"));
  EXPECT_TRUE(model.IsHiddenInTree(u"Tools\\Extras"));
  EXPECT_EQ(model.fixed, Texts{u"Tools"});
  Run(RunSetComponentChoice, u"Set Component Choice", {u"TOOLS", u"TRUE"});
  // Names match regardless of case and -1 counts as true, so both lists are emptied.
  Run(RunSetComponentVisibility, u"Set Component Visibility", {u"tools", u"-1"});
  EXPECT_TRUE(model.fixed.empty());
  EXPECT_TRUE(model.hidden.empty());
}

}  // namespace
}  // namespace quorvex::testing

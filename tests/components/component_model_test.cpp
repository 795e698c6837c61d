// The component model's rules: definitions, states, the size look-up, the
// deleted, hidden and fixed lists with their ancestors, and the space the
// selection requires.
#include <gtest/gtest.h>

#include <limits>

#include "components/component_model.h"

namespace quorvex::testing {
namespace {

using Texts = std::vector<Text>;

TEST(ComponentModel, DefiningAgainKeepsTheStateButTakesTheNewDescription) {
  ComponentModel model;
  model.DefineComponent(u"Tools", u"First", true);
  // TOOLS matches Tools, so no second entry is made. The state stays TRUE, but the description is
  // replaced.
  model.DefineComponent(u"TOOLS", u"Second", false);
  EXPECT_EQ(model.names, Texts{u"Tools"});
  EXPECT_EQ(model.states, Texts{u"TRUE"});
  EXPECT_EQ(model.ComponentDescription(u"tools"), u"Second");
  // Defining also starts a size entry of 0 for the name, written as given the first time.
  EXPECT_EQ(model.sizes, (Texts{u"Tools", u"0"}));
}

TEST(ComponentModel, DefiningADeletedComponentMakesItPartOfTheSetupAgain) {
  ComponentModel model;
  model.DefineComponent(u"Docs", u"", true);
  model.DeleteComponent(u"Docs");
  // A second delete adds no duplicate.
  model.DeleteComponent(u"Docs");
  EXPECT_EQ(model.deleted, Texts{u"Docs"});
  // A deleted component is not selected, even though its state is still TRUE.
  EXPECT_FALSE(model.IsComponentSelected(u"Docs"));
  // Defining it again takes it off the deleted list, and the kept TRUE applies. The FALSE passed
  // here does not replace it.
  model.DefineComponent(u"docs", u"", false);
  EXPECT_TRUE(model.deleted.empty());
  EXPECT_TRUE(model.IsComponentSelected(u"Docs"));
}

// A component that a loaded selection left without a state takes the state
// of its next definition; descriptions are padded up to its position.
TEST(ComponentModel, AnEmptyStateIsSetByTheNextDefinition) {
  ComponentModel model;
  // The states list is shorter than names, as a loaded selection may leave it.
  model.names = {u"A", u"B", u"C"};
  model.states = {u"TRUE"};
  model.DefineComponent(u"C", u"third", false);
  // C had no state, so it takes the FALSE of this definition. B in between is padded with an empty
  // state.
  EXPECT_EQ(model.states, (Texts{u"TRUE", u"", u"FALSE"}));
  // Descriptions are padded with empty entries up to C's index, and only C gets a text.
  EXPECT_EQ(model.descriptions, (Texts{u"", u"", u"third"}));
  EXPECT_EQ(model.ComponentDescription(u"B"), u"");
}

TEST(ComponentModel, SelectedMeansExistingNotDeletedAndTrue) {
  ComponentModel model;
  model.names = {u"On", u"Minus", u"Lower", u"Off", u"Empty", u"Gone"};
  // TRUE, -1 and true count as selected. FALSE and an empty state do not.
  model.states = {u"TRUE", u"-1", u"true", u"FALSE", u"", u"TRUE"};
  // The deleted entry GONE matches Gone without regard to case.
  model.deleted = {u"GONE"};
  struct Case {
    TextView name;
    bool selected;
  };
  for (const Case& c : {Case{u"on", true}, Case{u"Minus", true}, Case{u"Lower", true}, Case{u"Off", false},
                        Case{u"Empty", false}, Case{u"Gone", false}, Case{u"Missing", false}}) {
    EXPECT_EQ(model.IsComponentSelected(c.name), c.selected) << TextToUtf8(c.name);
  }
}

TEST(ComponentModel, SizeIsTheEntryAfterTheFirstMatchOfAnyEntry) {
  ComponentModel model;
  // Any entry can match a name, numbers included, and the first match wins. The size is the entry
  // after the match, read as a number. If there is no following entry, or it is not a number, the
  // size is 0. For example, "100" matches index 1, and the following "tools" gives 0.
  model.sizes = {u"Tools", u"100", u"tools", u"7", u"500", u"9", u"Odd", u"many", u"Last"};
  struct Case {
    TextView name;
    int64_t size;
  };
  for (const Case& c : {Case{u"TOOLS", 100}, Case{u"100", 0}, Case{u"500", 9}, Case{u"Odd", 0}, Case{u"Last", 0},
                        Case{u"Missing", 0}}) {
    EXPECT_EQ(model.ComponentSize(c.name), c.size) << TextToUtf8(c.name);
  }
}

TEST(ComponentModel, SpaceIsSetOnExistingComponentsOnly) {
  ComponentModel model;
  model.DefineComponent(u"Tools", u"", true);
  model.sizes.push_back(u"Late");  // a name the list ends with, without its size
  model.DefineComponent(u"Late", u"", true);
  model.SetComponentSpace(u"TOOLS", 4096);
  // Late already ends the list, so its number is added right after it rather than as a new pair.
  model.SetComponentSpace(u"Late", 5);
  // Missing is not defined, so no entry is added for it.
  model.SetComponentSpace(u"Missing", 1);
  EXPECT_EQ(model.sizes, (Texts{u"Tools", u"4096", u"Late", u"5"}));

  model.sizes.clear();
  // With the list cleared, Tools gets a new pair at the end, and a negative size is stored as
  // given.
  model.SetComponentSpace(u"Tools", -3);
  EXPECT_EQ(model.sizes, (Texts{u"Tools", u"-3"}));
}

// Making a component fixed or hidden needs it to exist; making it
// changeable or visible works on the list whatever it holds.
TEST(ComponentModel, ChoiceAndVisibilityEditTheirLists) {
  ComponentModel model;
  model.DefineComponent(u"Tools", u"", true);
  model.SetComponentChoice(u"Tools", false);
  // The second call differs only in case and adds no duplicate.
  model.SetComponentChoice(u"tools", false);
  // Missing is not defined, so it becomes neither fixed nor hidden.
  model.SetComponentChoice(u"Missing", false);
  model.SetComponentVisibility(u"Tools", false);
  model.SetComponentVisibility(u"Missing", false);
  EXPECT_EQ(model.fixed, Texts{u"Tools"});
  EXPECT_EQ(model.hidden, Texts{u"Tools"});

  model.fixed = {u"Ghost", u"Tools", u"ghost"};
  model.hidden = {u"ghost", u"Ghost"};
  // Only the first case-insensitive match is removed, even for a name never defined. That is why
  // ghost stays in fixed and Ghost stays in hidden.
  model.SetComponentChoice(u"GHOST", true);
  model.SetComponentVisibility(u"Ghost", true);
  EXPECT_EQ(model.fixed, (Texts{u"Tools", u"ghost"}));
  EXPECT_EQ(model.hidden, Texts{u"Ghost"});
}

TEST(ComponentModel, FixedAndHiddenReachDownToSubComponents) {
  ComponentModel model;
  model.fixed = {u"Tools"};
  model.hidden = {u"Docs\\Extra"};
  // A listed name covers itself and any name below it after a backslash, without regard to case. A
  // shared prefix without the backslash does not count.
  EXPECT_TRUE(model.IsFixed(u"tools\\Extras\\Deep"));
  EXPECT_TRUE(model.IsFixed(u"Tools"));
  EXPECT_FALSE(model.IsFixed(u"Tools Extra"));
  EXPECT_FALSE(model.IsFixed(u"Tool"));
  EXPECT_TRUE(model.IsHiddenInTree(u"Docs\\Extra\\Pictures"));
  // A hidden sub-component does not hide its parent.
  EXPECT_FALSE(model.IsHiddenInTree(u"Docs"));
}

TEST(ComponentModel, RequiredSpaceCountsTheSelectionLessWhatIsInstalled) {
  ComponentModel model;
  for (const TextView name : {u"A", u"B", u"C", u"D"}) model.DefineComponent(name, u"", true);
  model.SetComponentSpace(u"A", 1000);
  model.SetComponentSpace(u"B", 200);
  model.SetComponentSpace(u"C", 30);
  model.SetComponentSpace(u"D", 4);
  // C is deselected and D deleted, so only A and B count: 1000 + 200 = 1200.
  model.SetComponentState(u"C", false);
  model.DeleteComponent(u"D");
  EXPECT_EQ(model.SelectionSize(), 1200);
  // With nothing installed, the required space equals the selection size.
  EXPECT_EQ(model.RequiredSpace(), 1200);

  model.installedTotal = 1234;
  for (const TextView name : {u"A", u"B"}) model.SetComponentState(name, false);
  // With nothing selected, the required space is 0 - 1234.
  EXPECT_EQ(model.RequiredSpace(), -1234);
}

TEST(ComponentModel, SpaceSumsStopAtTheEndsOfTheRange) {
  constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
  ComponentModel model;
  model.DefineComponent(u"A", u"", true);
  model.DefineComponent(u"B", u"", true);
  // Two maximal sizes would overflow when added, so the sum stops at the maximum.
  model.SetComponentSpace(u"A", kLargest);
  model.SetComponentSpace(u"B", kLargest);
  EXPECT_EQ(model.SelectionSize(), kLargest);
  model.installedTotal = -10;
  // max minus -10 would overflow too, so it also stops at the maximum.
  EXPECT_EQ(model.RequiredSpace(), kLargest);
  model.SetComponentSpace(u"A", std::numeric_limits<int64_t>::min());
  model.SetComponentSpace(u"B", -1);
  model.installedTotal = 10;
  // min + (-1) - 10 goes below the range, so the result stops at the minimum.
  EXPECT_EQ(model.RequiredSpace(), std::numeric_limits<int64_t>::min());
}

TEST(ComponentModel, ResetEmptiesEveryListButTheSizes) {
  ComponentModel model;
  model.DefineComponent(u"Tools", u"desc", true);
  model.SetComponentSpace(u"Tools", 10);
  model.DeleteComponent(u"Tools");
  model.SetComponentChoice(u"Tools", false);
  model.SetComponentVisibility(u"Tools", false);
  // Every list but sizes is emptied, so the space recorded for Tools survives the reset.
  model.ResetComponents();
  EXPECT_TRUE(model.names.empty() && model.states.empty() && model.descriptions.empty());
  EXPECT_TRUE(model.deleted.empty() && model.hidden.empty() && model.fixed.empty());
  EXPECT_EQ(model.sizes, (Texts{u"Tools", u"10"}));
}

}  // namespace
}  // namespace quorvex::testing

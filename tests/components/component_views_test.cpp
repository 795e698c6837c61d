// The component views: which components the check list and the tree show
// and where, how checking an item or choosing a node's menu entry changes
// the selection, and that fixed components keep theirs.
#include <gtest/gtest.h>

#include "components/component_views.h"

namespace quorvex::testing {
namespace {

using Texts = std::vector<Text>;

// One component to define: its name and whether it starts selected.
struct Definition {
  const char16_t* name;
  bool selected;
};

// Builds a model whose first component is the predefined one. That pushes user components to
// position 2 onward, so the first one renders as "#2".
ComponentModel ModelOf(std::initializer_list<Definition> definitions) {
  ComponentModel model;
  model.DefineComponent(kPredefinedComponent, u"", true);
  for (const Definition& definition : definitions) model.DefineComponent(definition.name, u"", definition.selected);
  return model;
}

// The tree as a user reads it, walked from its top-level nodes through the
// children lists: one line per node, indented by depth, with its component
// position and image ("Tools #2 [1]"; "#0" carries no component).
void Render(const ComponentTree& tree, size_t node, int depth, Texts& lines) {
  const ComponentTreeNode& n = tree.nodes[node];
  lines.push_back(Text(static_cast<size_t>(depth) * 2, u' ') + n.text + u" #" + IntToText(static_cast<int64_t>(n.component)) +
                  u" [" + IntToText(n.image) + u"]");
  for (size_t child : n.children) {
    // The parent link of each child must point back at the node whose children list holds it.
    EXPECT_EQ(tree.nodes[child].parent, node) << TextToUtf8(tree.nodes[child].text);
    Render(tree, child, depth + 1, lines);
  }
}

// Top-level nodes are those without a parent, rendered in node-index order with their subtrees
// beneath them.
Texts Rendered(const ComponentTree& tree) {
  Texts lines;
  for (size_t node = 0; node < tree.nodes.size(); ++node) {
    if (tree.nodes[node].parent == kNoTreeNode) Render(tree, node, 0, lines);
  }
  return lines;
}

// Lists "name=state" for each component after index 0, which holds the predefined component, in
// model order.
Texts States(const ComponentModel& model) {
  Texts states;
  // States are kept as text, so values such as "TRUE", "true" or "-1" appear here as stored.
  for (size_t index = 1; index < model.names.size(); ++index) states.push_back(model.names[index] + u"=" + model.states[index]);
  return states;
}

// Finds a node by its joined path with a linear search. If none matches, it records a test failure
// and returns kNoTreeNode.
size_t NodeOf(const ComponentTree& tree, TextView path) {
  for (size_t node = 0; node < tree.nodes.size(); ++node) {
    if (tree.PathOf(node) == path) return node;
  }
  ADD_FAILURE() << "no node " << TextToUtf8(path);
  return kNoTreeNode;
}

TEST(ComponentViews, TheTreePlacesEachShownComponentBelowTheOneItsNameNames) {
  struct Case {
    const char* what;
    ComponentModel model;
    Texts tree;
  };
  // Hiding Tools also hides Tools\Extras, so only Docs, at position 4, remains.
  ComponentModel hidden = ModelOf({{u"Tools", true}, {u"Tools\\Extras", true}, {u"Docs", false}});
  hidden.SetComponentVisibility(u"Tools", false);
  ComponentModel deleted = ModelOf({{u"Tools", true}, {u"Docs", true}});
  deleted.DeleteComponent(u"Docs");
  // A is stored as lowercase "true" and B as "-1", and both render as selected; C keeps its FALSE
  // and renders unselected.
  ComponentModel looseStates = ModelOf({{u"A", false}, {u"B", false}, {u"C", false}});
  looseStates.states[1] = u"true";
  looseStates.states[2] = u"-1";
  // In the second case, Tools\Extras\Deep at position 2 first makes the Tools and Extras nodes
  // with no component (#0). Tools at position 3 then takes the existing Tools node instead of
  // making a new one.
  const Case cases[] = {
      {"nested, in model order", ModelOf({{u"Tools", true}, {u"Tools\\Extras", false}, {u"Docs", true}}),
       {u"Tools #2 [1]", u"  Extras #3 [0]", u"Docs #4 [1]"}},
      {"a sub-component before its parent: the parent's node is made first, then takes its component",
       ModelOf({{u"Tools\\Extras\\Deep", true}, {u"Tools", false}}),
       {u"Tools #3 [0]", u"  Extras #0 [0]", u"    Deep #2 [1]"}},
      {"segments are matched without regard to case",
       ModelOf({{u"Tools", true}, {u"TOOLS\\Extras", true}, {u"tools\\extras\\Deep", false}}),
       {u"Tools #2 [1]", u"  Extras #3 [1]", u"    Deep #4 [0]"}},
      {"a top-level component does not take the node of a sub-component of the same name",
       ModelOf({{u"Tools\\Extras", true}, {u"Extras", false}, {u"Extras\\More", true}}),
       {u"Tools #0 [0]", u"  Extras #2 [1]", u"Extras #3 [0]", u"  More #4 [1]"}},
      {"a hidden component hides what lies below it", hidden, {u"Docs #4 [0]"}},
      {"deleted and predefined components are not shown", deleted, {u"Tools #2 [1]"}},
      {"every true state shows as selected", looseStates, {u"A #2 [1]", u"B #3 [1]", u"C #4 [0]"}},
      {"empty segments are skipped", ModelOf({{u"Kit\\\\Tool\\", true}}), {u"Kit #0 [0]", u"  Tool #2 [1]"}},
  };
  // Each case renders the filled tree and names itself in the failure message.
  for (const Case& c : cases) EXPECT_EQ(Rendered(FillTree(c.model)), c.tree) << c.what;
}

TEST(ComponentViews, ANodePathJoinsTheTextsFromTheRoot) {
  // The nodes are made root first, so Tools is node 0, Extras node 1 and Deep node 2.
  const ComponentTree tree = FillTree(ModelOf({{u"Tools\\Extras\\Deep", true}}));
  ASSERT_EQ(tree.nodes.size(), 3u);
  EXPECT_EQ(tree.PathOf(2), u"Tools\\Extras\\Deep");
  EXPECT_EQ(tree.PathOf(0), u"Tools");
}

// Suite with Core (and Core\Deep) and Extra below it, and Other beside it.
TEST(ComponentViews, MenuEntriesChangeTheNodeItsAncestorsOrItsFeature) {
  // One menu action: the starting selection for all five components, the node it is applied to,
  // the entry chosen and the expected states afterwards.
  struct Case {
    const char* what;
    bool startSelected;
    const char16_t* node;
    NodeMenuEntry entry;
    Texts states;
  };
  const Case cases[] = {
      {"install this only: the node and its ancestors", false, u"Suite\\Core\\Deep", NodeMenuEntry::InstallThisOnly,
       {u"Suite=TRUE", u"Suite\\Core=TRUE", u"Suite\\Core\\Deep=TRUE", u"Suite\\Extra=FALSE", u"Other=FALSE"}},
      {"install this only leaves the sub-components", false, u"Suite", NodeMenuEntry::InstallThisOnly,
       {u"Suite=TRUE", u"Suite\\Core=FALSE", u"Suite\\Core\\Deep=FALSE", u"Suite\\Extra=FALSE", u"Other=FALSE"}},
      {"install the entire feature: all below but the fixed one, and the ancestors", false, u"Suite\\Core",
       NodeMenuEntry::InstallEntireFeature,
       {u"Suite=TRUE", u"Suite\\Core=TRUE", u"Suite\\Core\\Deep=TRUE", u"Suite\\Extra=FALSE", u"Other=FALSE"}},
      {"entire feature installed from the top skips the fixed sub-component", false, u"Suite",
       NodeMenuEntry::InstallEntireFeature,
       {u"Suite=TRUE", u"Suite\\Core=TRUE", u"Suite\\Core\\Deep=TRUE", u"Suite\\Extra=FALSE", u"Other=FALSE"}},
      {"entire feature unavailable: all below but the fixed one", true, u"Suite", NodeMenuEntry::EntireFeatureUnavailable,
       {u"Suite=FALSE", u"Suite\\Core=FALSE", u"Suite\\Core\\Deep=FALSE", u"Suite\\Extra=TRUE", u"Other=TRUE"}},
      {"entire feature unavailable leaves the ancestors", true, u"Suite\\Core", NodeMenuEntry::EntireFeatureUnavailable,
       {u"Suite=TRUE", u"Suite\\Core=FALSE", u"Suite\\Core\\Deep=FALSE", u"Suite\\Extra=TRUE", u"Other=TRUE"}},
      {"do not install this only", true, u"Suite\\Core", NodeMenuEntry::DoNotInstallThisOnly,
       {u"Suite=TRUE", u"Suite\\Core=FALSE", u"Suite\\Core\\Deep=TRUE", u"Suite\\Extra=TRUE", u"Other=TRUE"}},
  };
  // Each case starts from a freshly built model and tree, so no case sees another's changes.
  for (const Case& c : cases) {
    const bool s = c.startSelected;
    ComponentModel model =
        ModelOf({{u"Suite", s}, {u"Suite\\Core", s}, {u"Suite\\Core\\Deep", s}, {u"Suite\\Extra", s}, {u"Other", s}});
    // Suite\Extra is made fixed. In every case it keeps its starting state, even when an entry
    // covers everything below Suite.
    model.SetComponentChoice(u"Suite\\Extra", false);
    ComponentTree tree = FillTree(model);
    // For example, InstallThisOnly on Suite\Core\Deep turns on Deep, Core and Suite while leaving
    // Extra and Other off. DoNotInstallThisOnly on Suite\Core turns off Core alone, and Deep stays
    // on.
    ApplyNodeMenuEntry(model, tree, NodeOf(tree, c.node), c.entry);
    EXPECT_EQ(States(model), c.states) << c.what;
    // The images show what the model now holds.
    for (const ComponentTreeNode& node : tree.nodes) {
      // A node's component is its model index plus one, so names[component - 1] is its name, and
      // image 1 marks a selected component.
      EXPECT_EQ(node.image, model.IsComponentSelected(model.names[node.component - 1]) ? 1 : 0)
          << c.what << ": " << TextToUtf8(node.text);
    }
  }
}

TEST(ComponentViews, ANodeWithoutAComponentPassesTheChangeOn) {
  // Kit is named only as a path segment, so its node carries no component.
  ComponentModel model = ModelOf({{u"Kit\\Tool", false}, {u"Kit\\Fixed", false}});
  model.SetComponentChoice(u"Kit\\Fixed", false);
  ComponentTree tree = FillTree(model);
  const size_t kit = NodeOf(tree, u"Kit");
  // A node without a component gets no menu.
  EXPECT_FALSE(OffersNodeMenu(model, tree, kit));
  // Setting the Kit node passes the change to its children: Tool turns on, fixed Fixed stays off,
  // and Kit's own image stays 0.
  SetNodeState(model, tree, kit, true, true);
  EXPECT_EQ(States(model), (Texts{u"Kit\\Tool=TRUE", u"Kit\\Fixed=FALSE"}));
  EXPECT_EQ(tree.nodes[kit].image, 0);
  // The entry works on Tool alone, so Fixed is untouched.
  ApplyNodeMenuEntry(model, tree, NodeOf(tree, u"Kit\\Tool"), NodeMenuEntry::DoNotInstallThisOnly);
  EXPECT_EQ(States(model), (Texts{u"Kit\\Tool=FALSE", u"Kit\\Fixed=FALSE"}));
}

TEST(ComponentViews, TheMenuIsOfferedOnlyForAComponentTheUserMayChange) {
  // Base and Free\Locked are made fixed below. Base\Part stays changeable in the model but lies
  // beneath a fixed component.
  ComponentModel model = ModelOf({{u"Base", true}, {u"Base\\Part", true}, {u"Free", true}, {u"Free\\Locked", true}});
  model.SetComponentChoice(u"Base", false);
  model.SetComponentChoice(u"Free\\Locked", false);
  const ComponentTree tree = FillTree(model);
  EXPECT_FALSE(OffersNodeMenu(model, tree, NodeOf(tree, u"Base")));
  EXPECT_FALSE(OffersNodeMenu(model, tree, NodeOf(tree, u"Base\\Part")));  // below a fixed one
  EXPECT_TRUE(OffersNodeMenu(model, tree, NodeOf(tree, u"Free")));
  EXPECT_FALSE(OffersNodeMenu(model, tree, NodeOf(tree, u"Free\\Locked")));
  // A node index past the end gets no menu rather than failing.
  EXPECT_FALSE(OffersNodeMenu(model, tree, tree.nodes.size()));
}

TEST(ComponentViews, TheCheckListOffersTheShownTopLevelComponents) {
  // Program\Help is a sub-component, Gone is deleted and Secret is hidden, so none of them is
  // offered.
  ComponentModel model = ModelOf({{u"Program", true}, {u"Program\\Help", true}, {u"Docs", false}, {u"Gone", true},
                                  {u"Secret", true}, {u"Loose", false}});
  model.DeleteComponent(u"Gone");
  model.SetComponentVisibility(u"Secret", false);
  // Index 6 is Loose, the sixth component after the predefined one at index 0. Its "-1" state
  // shows it as checked.
  model.states[6] = u"-1";
  Texts items;
  for (const CheckListItem& item : FillCheckList(model)) items.push_back(item.text + (item.checked ? u" [x]" : u" [ ]"));
  EXPECT_EQ(items, (Texts{u"Program [x]", u"Docs [ ]", u"Loose [x]"}));
}

TEST(ComponentViews, CheckingAnItemSetsEveryComponentItsTextBegins) {
  // Docs\Api is a sub-component, so the check list holds four items: Docs, Docs Extra, Docs Locked
  // and Tools.
  ComponentModel model =
      ModelOf({{u"Docs", false}, {u"Docs Extra", false}, {u"Docs\\Api", false}, {u"Docs Locked", false}, {u"Tools", true}});
  model.SetComponentChoice(u"Docs Locked", false);
  std::vector<CheckListItem> items = FillCheckList(model);
  ASSERT_EQ(items.size(), 4u);
  items[0].checked = true;  // Docs
  // Checking Docs selects each component whose name begins with "Docs", here Docs Extra and
  // Docs\Api as well. Fixed Docs Locked is skipped.
  ReadCheckList(model, items);
  EXPECT_EQ(States(model), (Texts{u"Docs=TRUE", u"Docs Extra=TRUE", u"Docs\\Api=TRUE", u"Docs Locked=FALSE", u"Tools=TRUE"}));
  // Docs Extra's mark follows the change made through Docs; the fixed one's stays.
  Texts marks;
  for (const CheckListItem& item : items) marks.push_back(item.text + (item.checked ? u" [x]" : u" [ ]"));
  EXPECT_EQ(marks, (Texts{u"Docs [x]", u"Docs Extra [x]", u"Docs Locked [ ]", u"Tools [x]"}));

  // Checking a fixed component springs back.
  items[2].checked = true;
  // Reading the list unchecks the fixed item again and leaves its component unselected.
  ReadCheckList(model, items);
  EXPECT_FALSE(items[2].checked);
  EXPECT_FALSE(model.IsComponentSelected(u"Docs Locked"));
}

}  // namespace
}  // namespace quorvex::testing

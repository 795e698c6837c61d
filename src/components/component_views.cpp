/*
 * Builds the two component views from the model and writes the user's changes back into it. One
 * view is a flat check list of top-level components; the other is a tree split on backslashes.
 * Each tree node stores its component as index + 1, with 0 for a node that only groups segments.
 * Its image is 1 when the component is selected and 0 when not. SetNodeState and the node menu
 * change model states and node images together, skipping fixed descendants.
 */
#include "components/component_views.h"

#include "engine/value_helpers.h"

namespace quorvex {
namespace {

// Shown in a view: part of the setup, not the predefined component, not
// hidden.
bool IsShown(const ComponentModel& model, TextView name) {
  return !EqualsIgnoreCase(name, kPredefinedComponent) && !model.IsDeleted(name) && !model.IsHiddenInTree(name);
}

// A view shows a component as selected by the same rule the engine installs
// it by ("TRUE" in any case, or "-1"), so a view never hides a selection.
bool ShowsSelected(const ComponentModel& model, size_t index) { return IsTrue(model.StateAt(index)); }

// Empty segments are dropped: "Tools\Extras" gives "Tools" and "Extras", and "\Tools\" gives only
// "Tools". Looping while start <= size picks up the text after the last backslash.
std::vector<Text> Segments(TextView name) {
  std::vector<Text> segments;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find(u'\\', start);
    if (end == TextView::npos) end = name.size();
    if (end > start) segments.emplace_back(name.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

// A linear, case-insensitive search. A parent of kNoTreeNode searches the top-level nodes.
size_t FindChild(const ComponentTree& tree, size_t parent, TextView text) {
  for (size_t index = 0; index < tree.nodes.size(); ++index) {
    const ComponentTreeNode& node = tree.nodes[index];
    if (node.parent == parent && EqualsIgnoreCase(node.text, text)) return index;
  }
  return kNoTreeNode;
}

size_t AddNode(ComponentTree& tree, size_t parent, TextView text) {
  ComponentTreeNode node;
  node.text = Text(text);
  node.parent = parent;
  tree.nodes.push_back(std::move(node));
  const size_t index = tree.nodes.size() - 1;
  // A top-level node is not recorded in any children list.
  if (parent != kNoTreeNode) tree.nodes[parent].children.push_back(index);
  return index;
}

// Null for a node that only groups segments, and for an index beyond names.
const Text* ComponentOf(const ComponentModel& model, const ComponentTree& tree, size_t node) {
  const size_t component = tree.nodes[node].component;
  return component == 0 || component > model.names.size() ? nullptr : &model.names[component - 1];
}

// Selects each ancestor on its own, fixed or not, since the fixed check in SetNodeState applies
// only to children.
void SelectAncestors(ComponentModel& model, ComponentTree& tree, size_t node) {
  for (size_t ancestor = tree.nodes[node].parent; ancestor != kNoTreeNode; ancestor = tree.nodes[ancestor].parent) {
    SetNodeState(model, tree, ancestor, false, true);
  }
}

}  // namespace

std::vector<CheckListItem> FillCheckList(const ComponentModel& model) {
  std::vector<CheckListItem> items;
  for (size_t index = 0; index < model.names.size(); ++index) {
    const Text& name = model.names[index];
    // Names containing a backslash are sub-components, so the check list shows only top-level
    // ones.
    if (!IsShown(model, name) || name.find(u'\\') != Text::npos) continue;
    items.push_back({name, ShowsSelected(model, index)});
  }
  return items;
}

void ReadCheckList(ComponentModel& model, std::vector<CheckListItem>& items) {
  // Only the marks the user changed pass their state on: an unchanged mark
  // of Docs Extra must not undo what checking Docs did to it.
  std::vector<bool> changed;
  // Changes are detected before anything is applied, so one item's cascade cannot mark another
  // item as changed. An item whose name is not in the model counts as changed.
  for (const CheckListItem& item : items) {
    const size_t own = model.IndexOf(item.text);
    changed.push_back(own == static_cast<size_t>(-1) || ShowsSelected(model, own) != item.checked);
  }
  for (size_t at = 0; at < items.size(); ++at) {
    if (!changed[at]) continue;
    for (const Text& name : model.names) {
      // Reaches every name that starts with the item's text, so checking "Docs" also sets
      // "Docs\Extra". Fixed names are left alone.
      if (StartsWithIgnoreCase(name, items[at].text) && !model.IsFixed(name)) {
        model.SetComponentState(name, items[at].checked);
      }
    }
  }
  // Marks are re-read from the model, so fixed components and cascades show their actual state.
  for (CheckListItem& item : items) {
    const size_t own = model.IndexOf(item.text);
    if (own != static_cast<size_t>(-1)) item.checked = ShowsSelected(model, own);
  }
}

// Walks up to the root and prepends each text: an "Extras" node under "Tools" gives
// "Tools\Extras".
Text ComponentTree::PathOf(size_t node) const {
  Text path;
  for (size_t at = node; at != kNoTreeNode; at = nodes[at].parent) {
    path = path.empty() ? nodes[at].text : nodes[at].text + u"\\" + path;
  }
  return path;
}

ComponentTree FillTree(const ComponentModel& model) {
  ComponentTree tree;
  for (size_t index = 0; index < model.names.size(); ++index) {
    const Text& name = model.names[index];
    if (!IsShown(model, name)) continue;
    // Each segment is looked up among the children of the one before (the
    // first among the top-level nodes), so a sub-component never takes the
    // node of a top-level component of the same name.
    size_t node = kNoTreeNode;
    for (const Text& segment : Segments(name)) {
      const size_t found = FindChild(tree, node, segment);
      node = found != kNoTreeNode ? found : AddNode(tree, node, segment);
    }
    // Stays kNoTreeNode only for a name with no segments, such as "\". Such a name gets no node.
    if (node == kNoTreeNode) continue;
    // Stored as index + 1 so that 0 can mean a node with no component.
    tree.nodes[node].component = index + 1;
    tree.nodes[node].image = ShowsSelected(model, index) ? 1 : 0;
  }
  return tree;
}

// The node itself is set even if it is fixed. A grouping node changes nothing itself but still
// passes the state to its children.
void SetNodeState(ComponentModel& model, ComponentTree& tree, size_t node, bool withChildren, bool selected) {
  if (const Text* name = ComponentOf(model, tree, node)) {
    model.SetComponentState(*name, selected);
    tree.nodes[node].image = selected ? 1 : 0;
  }
  if (!withChildren) return;
  for (const size_t child : tree.nodes[node].children) {
    const Text* name = ComponentOf(model, tree, child);
    // A fixed child is skipped together with its whole subtree.
    if (name == nullptr || !model.IsFixed(*name)) SetNodeState(model, tree, child, true, selected);
  }
}

void ApplyNodeMenuEntry(ComponentModel& model, ComponentTree& tree, size_t node, NodeMenuEntry entry) {
  switch (entry) {
    case NodeMenuEntry::InstallThisOnly:
      SetNodeState(model, tree, node, false, true);
      SelectAncestors(model, tree, node);
      return;
    case NodeMenuEntry::InstallEntireFeature:
      SetNodeState(model, tree, node, true, true);
      SelectAncestors(model, tree, node);
      return;
    // Deselects the node and its unfixed descendants, leaving the ancestors as they are.
    case NodeMenuEntry::EntireFeatureUnavailable:
      SetNodeState(model, tree, node, true, false);
      return;
    case NodeMenuEntry::DoNotInstallThisOnly:
      SetNodeState(model, tree, node, false, false);
      return;
  }
}

// False for an out-of-range index, a grouping node or a fixed component.
bool OffersNodeMenu(const ComponentModel& model, const ComponentTree& tree, size_t node) {
  if (node >= tree.nodes.size()) return false;
  const Text* name = ComponentOf(model, tree, node);
  return name != nullptr && !model.IsFixed(*name);
}

}  // namespace quorvex

// The two views a page shows of the component model: a check list of the
// top-level components, and a tree that places each component below the
// one its name points to (Tools\Extras below Tools). Here is what each view
// holds and how the user's changes reach the model; the page's controls
// only show it (component_views_windows.cpp).
#pragma once

#include <cstddef>
#include <vector>

#include "components/component_model.h"
#include "platform/text.h"

namespace quorvex {

// One line of the check list: a component name and its check mark.
struct CheckListItem {
  Text text;
  bool checked = false;
};

// The components the check list offers, in model order: every component
// but the predefined one, deleted or hidden ones and sub-components; checked
// when selected.
std::vector<CheckListItem> FillCheckList(const ComponentModel& model);

// The user checked or unchecked items: the mark of each item that differs
// from its component's state becomes the state of that component and of
// every component whose name begins with the item's text (its
// sub-components), fixed ones excepted; then every mark shows its own
// component's state again, so a fixed component's mark springs back.
void ReadCheckList(ComponentModel& model, std::vector<CheckListItem>& items);

inline constexpr size_t kNoTreeNode = static_cast<size_t>(-1);

struct ComponentTreeNode {
  Text text;                    // one segment of the component's name
  size_t parent = kNoTreeNode;  // index of the parent node
  std::vector<size_t> children;
  size_t component = 0;         // position of its component in the model, from 1; 0: none
  int image = 0;                // 1 selected, 0 not
};

// Nodes in the order they were added: a parent always before its children,
// siblings in order.
struct ComponentTree {
  std::vector<ComponentTreeNode> nodes;

  // Node texts from the root down to node, joined by backslashes.
  Text PathOf(size_t node) const;
};

ComponentTree FillTree(const ComponentModel& model);

// The component of the node (and, with children, of every descendant that
// is not fixed) becomes selected or not; the images follow.
void SetNodeState(ComponentModel& model, ComponentTree& tree, size_t node, bool withChildren, bool selected);

// The entries of the component menu of a tree node.
enum class NodeMenuEntry {
  InstallThisOnly,        // "Will be &installed on local hard drive"
  InstallEntireFeature,   // "&Entire feature will be installed on local hard drive"
  EntireFeatureUnavailable,  // "Entire feature will be &unavailable"
  DoNotInstallThisOnly,   // "Do Not Install Component &Only"
};

// Installing a node installs its ancestors too; leaving one out leaves out
// the node alone or with what lies below it.
void ApplyNodeMenuEntry(ComponentModel& model, ComponentTree& tree, size_t node, NodeMenuEntry entry);

// The menu is offered for a node that carries a component the user may change.
bool OffersNodeMenu(const ComponentModel& model, const ComponentTree& tree, size_t node);

}  // namespace quorvex

// The component model: the components (features) a setup offers, their
// states, descriptions, sizes, and which of them are deleted, hidden or
// fixed, plus the size of the selection that an earlier run already
// installed. One process-wide model lives for the run (Components()); the
// script's component commands, the runner's initialisation, the selection
// file and the dialogs' component views all work on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace quorvex {

// Defined, selected, at every fresh start; never shown in a view.
inline constexpr TextView kPredefinedComponent = u"ZARP-PREDEF-COMPONENT";

struct ComponentModel {
  // Component names in definition order; a backslash places a component
  // below another (Tools\Extras lies below Tools).
  std::vector<Text> names;
  // Parallel to names: "TRUE" (selected), "FALSE", or "" when a loaded
  // selection gave none.
  std::vector<Text> states;
  // Parallel to names as far as it goes; padded with "" when a description
  // is set further on.
  std::vector<Text> descriptions;
  // A flat list of pairs: component name, then its size in bytes.
  std::vector<Text> sizes;
  std::vector<Text> deleted;  // removed from the setup by "Delete Component"
  std::vector<Text> hidden;   // not shown in the views
  std::vector<Text> fixed;    // selection the user cannot change
  // The size of the selection an earlier run installed (maintenance), else 0.
  int64_t installedTotal = 0;

  // Creates the component, or makes an existing one part of the setup again
  // with this description; an existing component keeps a state it has.
  void DefineComponent(TextView name, TextView description, bool selected);
  // Empties every list but the sizes.
  void ResetComponents();

  // Each of these changes nothing for a component that does not exist.
  void DeleteComponent(TextView name);
  void SetComponentState(TextView name, bool selected);
  void SetComponentSpace(TextView name, int64_t size);
  // Changeable or visible removes the name from the fixed or hidden list
  // whether or not the component exists.
  void SetComponentChoice(TextView name, bool changeable);
  void SetComponentVisibility(TextView name, bool visible);

  bool Exists(TextView name) const;
  bool IsDeleted(TextView name) const;
  // Exists, not deleted, and its state is true.
  bool IsComponentSelected(TextView name) const;
  // The entry after the first entry of sizes equal to name (a name or a size
  // entry alike); 0 when there is none or it is not a number.
  int64_t ComponentSize(TextView name) const;
  Text ComponentDescription(TextView name) const;
  // The name or one of its ancestors is in the fixed (hidden) list.
  bool IsFixed(TextView name) const;
  bool IsHiddenInTree(TextView name) const;

  // The sum of the sizes of the selected components.
  int64_t SelectionSize() const;
  // SelectionSize minus the installed total; negative when the user
  // deselected what is installed.
  int64_t RequiredSpace() const;

  // Position of the component in names (case-insensitive), or npos.
  size_t IndexOf(TextView name) const;
  // Its state, "" when the states list does not reach it.
  TextView StateAt(size_t index) const;
};

// The process-wide model.
ComponentModel& Components();

// left - right for sizes, stopping at the ends of the 64-bit range instead
// of wrapping round (sizes come from scripts and selection files).
int64_t SubtractSizes(int64_t left, int64_t right);

}  // namespace quorvex

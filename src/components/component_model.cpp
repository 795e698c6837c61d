/*
 * Holds the process-wide component model as parallel text lists. Names, states and descriptions
 * share one index; sizes is a flat list of name and value pairs; deleted, hidden and fixed are
 * plain name lists. Lookups ignore case and take the first matching entry. Deleting only marks a
 * name, selection queries skip marked names, and defining the name again clears the mark. Sizes
 * are summed with saturation, and the required space is the selection size minus installedTotal.
 * Components() hands out one function-local static instance.
 */
#include "components/component_model.h"

#include <algorithm>
#include <limits>

#include "engine/value_helpers.h"

namespace quorvex {
namespace {

// The largest size_t, which no list index reaches, marks "not found".
constexpr size_t npos = static_cast<size_t>(-1);

size_t FindIn(const std::vector<Text>& list, TextView name) {
  const auto found =
      std::find_if(list.begin(), list.end(), [&](const Text& entry) { return EqualsIgnoreCase(entry, name); });
  return found == list.end() ? npos : static_cast<size_t>(found - list.begin());
}

bool Contains(const std::vector<Text>& list, TextView name) { return FindIn(list, name) != npos; }

void RemoveFirst(std::vector<Text>& list, TextView name) {
  const size_t index = FindIn(list, name);
  // Only the first match goes; the Contains checks before each append keep these lists free of
  // repeats.
  if (index != npos) list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

// The name or one of its ancestors (the name cut back at each backslash) is
// in list.
bool ThisOrAncestorIn(const std::vector<Text>& list, TextView name) {
  // "A\\B\\C" is looked up as "A\\B\\C", then "A\\B", then "A".
  while (true) {
    if (Contains(list, name)) return true;
    const size_t backslash = name.rfind(u'\\');
    if (backslash == TextView::npos) return false;
    name = name.substr(0, backslash);
  }
}

// Sums of sizes stop at the ends of the 64-bit range, as differences do.
int64_t SaturatingAdd(int64_t left, int64_t right) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(left, right, &sum)) return sum;
  // An overflow with a positive right side went past the top, so INT64_MAX + 1 gives INT64_MAX;
  // otherwise the result clamps to the minimum.
  return right > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

void SetDescriptionAt(std::vector<Text>& descriptions, size_t index, TextView description) {
  // Growing the list leaves empty descriptions for indexes that never got one.
  if (descriptions.size() <= index) descriptions.resize(index + 1);
  descriptions[index] = Text(description);
}

}  // namespace

void ComponentModel::DefineComponent(TextView name, TextView description, bool selected) {
  size_t index = IndexOf(name);
  if (index == npos) {
    names.emplace_back(name);
    index = names.size() - 1;
  } else {
    // A redefined component keeps its index and becomes undeleted.
    RemoveFirst(deleted, name);
  }
  SetDescriptionAt(descriptions, index, description);
  // The name is added with size "0" only when no size entry exists, so a size pushed beforehand,
  // as RunDefineComponent does for a translated name, survives.
  if (!Contains(sizes, name)) {
    sizes.emplace_back(name);
    sizes.emplace_back(u"0");
  }
  // States stay parallel to names; a component that has a state keeps it.
  if (states.size() <= index) states.resize(index + 1);
  if (states[index].empty()) states[index] = Text(BoolText(selected));
}

// The size list and installedTotal are left as they are, so a component defined again after a
// reset finds its earlier size.
void ComponentModel::ResetComponents() {
  names.clear();
  states.clear();
  descriptions.clear();
  deleted.clear();
  hidden.clear();
  fixed.clear();
}

void ComponentModel::DeleteComponent(TextView name) {
  // Unknown names are not marked, and a name is never marked twice.
  if (Exists(name) && !Contains(deleted, name)) deleted.emplace_back(name);
}

void ComponentModel::SetComponentState(TextView name, bool selected) {
  const size_t index = IndexOf(name);
  if (index == npos) return;
  // The states list may be shorter than names, so it is grown before writing at the index.
  if (states.size() <= index) states.resize(index + 1);
  states[index] = Text(BoolText(selected));
}

void ComponentModel::SetComponentSpace(TextView name, int64_t size) {
  if (!Exists(name)) return;
  const size_t entry = FindIn(sizes, name);
  if (entry == npos) {
    sizes.emplace_back(name);
    sizes.push_back(IntToText(size));
  } else if (entry + 1 < sizes.size()) {
    sizes[entry + 1] = IntToText(size);
  } else {
    // A name at the very end of the list still lacks its size.
    sizes.push_back(IntToText(size));
  }
}

void ComponentModel::SetComponentChoice(TextView name, bool changeable) {
  // Making a component changeable works even for unknown names, whereas fixing one needs a defined
  // name.
  if (changeable) {
    RemoveFirst(fixed, name);
  } else if (Exists(name) && !Contains(fixed, name)) {
    fixed.emplace_back(name);
  }
}

void ComponentModel::SetComponentVisibility(TextView name, bool visible) {
  if (visible) {
    RemoveFirst(hidden, name);
  } else if (Exists(name) && !Contains(hidden, name)) {
    hidden.emplace_back(name);
  }
}

bool ComponentModel::Exists(TextView name) const { return IndexOf(name) != npos; }

bool ComponentModel::IsDeleted(TextView name) const { return Contains(deleted, name); }

bool ComponentModel::IsComponentSelected(TextView name) const {
  const size_t index = IndexOf(name);
  return index != npos && !IsDeleted(name) && IsTrue(StateAt(index));
}

int64_t ComponentModel::ComponentSize(TextView name) const {
  const size_t entry = FindIn(sizes, name);
  int64_t size = 0;
  // A missing name, a name with no value after it, or a value that is not a 64-bit number all
  // count as size 0.
  if (entry == npos || entry + 1 >= sizes.size() || !ParseInt64(sizes[entry + 1], size)) return 0;
  return size;
}

Text ComponentModel::ComponentDescription(TextView name) const {
  const size_t index = IndexOf(name);
  // When the name is not found, npos exceeds any size, so the result is empty text.
  return index < descriptions.size() ? descriptions[index] : Text();
}

// A component is fixed when it or any ancestor is in the list, and the hidden check below works
// the same way.
bool ComponentModel::IsFixed(TextView name) const { return ThisOrAncestorIn(fixed, name); }

bool ComponentModel::IsHiddenInTree(TextView name) const { return ThisOrAncestorIn(hidden, name); }

int64_t ComponentModel::SelectionSize() const {
  int64_t total = 0;
  for (size_t index = 0; index < names.size(); ++index) {
    const Text& name = names[index];
    // Only components whose state is true and that are not marked deleted count toward the sum.
    if (IsTrue(StateAt(index)) && !IsDeleted(name)) total = SaturatingAdd(total, ComponentSize(name));
  }
  return total;
}

int64_t ComponentModel::RequiredSpace() const { return SubtractSizes(SelectionSize(), installedTotal); }

size_t ComponentModel::IndexOf(TextView name) const { return FindIn(names, name); }

TextView ComponentModel::StateAt(size_t index) const {
  return index < states.size() ? TextView(states[index]) : TextView();
}

int64_t SubtractSizes(int64_t left, int64_t right) {
  int64_t difference = 0;
  if (!__builtin_sub_overflow(left, right, &difference)) return difference;
  // Subtracting a negative number can only overflow upward, so INT64_MAX - (-1) gives INT64_MAX,
  // while INT64_MIN - 1 gives INT64_MIN.
  return right < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

ComponentModel& Components() {
  // The model is created on the first call and then shared by every caller for the life of the
  // process.
  static ComponentModel model;
  return model;
}

}  // namespace quorvex

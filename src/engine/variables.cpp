/*
 * Free functions over one process-wide TVariableManager and the command-line lists. Commands read
 * through GetVariable and write through SetVariable or AssignVariable. Both writes store "" for a
 * self-reference, and AssignVariable also refuses names the command line protects against the
 * calling origin. The comma-text functions save, restore and clear the whole store.
 */
#include "engine/variables.h"

#include "engine/comma_text.h"

namespace quorvex {
namespace {

bool IsSelfReference(TextView name, TextView value) {
  // The size check keeps "$PATH$x" from matching; for the name Path, "$path$" matches.
  return value.size() == name.size() + 2 && value.front() == u'$' && value.back() == u'$' &&
         EqualsIgnoreCase(value.substr(1, name.size()), name);
}

bool ListHasName(const std::vector<std::pair<Text, Text>>& list, TextView upperName) {
  for (const auto& [listName, value] : list) {
    // The comparison is exact, so the caller must pass an upper-cased name.
    if (listName == upperName) return true;
  }
  return false;
}

// Whether the command line holds this variable against the given writer.
bool IsProtected(TextView name, TextView origin) {
  const TCommandLineLists& lists = CommandLineLists();
  // When nothing was given on the command line, no variable is protected.
  if (lists.equalsList.empty() && lists.colonList.empty()) return false;
  const Text upperName = UpperText(name);
  // Each override origin opens only its own list: NAME=VALUE entries block writes only while
  // SILENT is TRUE, and NAME:VALUE entries block them always.
  if (origin != kOriginInjectOverride && ListHasName(lists.equalsList, upperName) &&
      EqualsIgnoreCase(GetVariable(u"SILENT"), u"TRUE")) {
    return true;
  }
  return origin != kOriginInjectOverrideEx && ListHasName(lists.colonList, upperName);
}

}  // namespace

TVariableManager& Variables() {
  // The store is a function-local static, created on first use with read locking on.
  static TVariableManager store(true);
  return store;
}

TCommandLineLists& CommandLineLists() {
  static TCommandLineLists lists;
  return lists;
}

Text GetVariable(TextView name) { return Variables().GetItem(name); }

bool VariableExists(TextView name) { return Variables().Exists(name); }

void SetVariable(TextView name, TextView value, TextView origin) {
  if (name.empty()) return;
  // Only existing variables pass through the protection check, so a protected name that is not yet
  // set can still be created here.
  if (Variables().Exists(name)) {
    AssignVariable(name, value, origin);
    return;
  }
  Variables().SetItem(name, IsSelfReference(name, value) ? TextView() : value);
}

void AssignVariable(TextView name, TextView value, TextView origin) {
  if (name.empty() || IsProtected(name, origin)) return;
  Variables().SetItem(name, IsSelfReference(name, value) ? TextView() : value);
}

void DeleteVariable(TextView name) {
  if (!name.empty() && Variables().Exists(name)) Variables().Remove(name);
}

Text ExpandVariables(TextView text) { return Variables().ExpandText(text); }

Text ExpandVariablesQuoted(TextView text) { return Variables().ExpandTextQuoted(text); }

Text GetAllAsText() {
  std::vector<Text> pairs;
  Variables().GetPairs(pairs);
  return EncodeCommaText(pairs);
}

void SetAllFromText(TextView text) {
  const std::vector<Text> items = DecodeCommaText(text);
  // Pairs go straight to the store, without the self-reference rule.
  for (size_t i = 0; i + 1 < items.size(); i += 2) Variables().SetItem(items[i], items[i + 1]);
}

void ClearAll() {
  std::vector<Text> names;
  // The names are copied first and then removed one by one, each removal under its own lock.
  Variables().GetNames(names);
  for (const Text& name : names) Variables().Remove(name);
}

}  // namespace quorvex

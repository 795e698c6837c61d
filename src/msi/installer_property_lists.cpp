/*
 * Fills the process-wide installer property lists. A recorded property becomes one name-value
 * entry in the Property table and two items, name then value, in the flat list. Values, and names
 * in the flat list, go through NewlinesToText.
 */
#include "msi/installer_property_lists.h"

#include "engine/value_helpers.h"

namespace quorvex {

void TInstallerPropertyLists::AddInstallerProperty(TextView name, TextView value) {
  propertyTable_.push_back(PropertyTableEntry{Text(name), NewlinesToText(value)});
}

void TInstallerPropertyLists::AddPropertyListItem(TextView text) { propertyList_.push_back(NewlinesToText(text)); }

void TInstallerPropertyLists::RecordProperty(TextView name, TextView value) {
  AddInstallerProperty(name, value);
  AddPropertyListItem(name);
  AddPropertyListItem(value);
}

void TInstallerPropertyLists::Clear() {
  propertyTable_.clear();
  propertyList_.clear();
  shortcutTranslations_.clear();
  fileTypeTranslations_.clear();
}

// A function-local static, created on first call and shared by every caller.
TInstallerPropertyLists& InstallerPropertyLists() {
  static TInstallerPropertyLists lists;
  return lists;
}

}  // namespace quorvex

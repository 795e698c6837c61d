// The lists of installer properties that the installation commands fill in
// Windows Installer mode: the Property table list (written into the setup
// database before installation), the installer property list (handed to the
// installer and kept in the engine cache), and the translated shortcut and
// file-type texts. One process-wide object, like the variable store: the
// commands fill it on the script thread, and the installer's worker reads it
// while the script thread waits, so it needs no lock.
#pragma once

#include <vector>

#include "engine/runner_services.h"
#include "platform/text.h"

namespace quorvex {

// A text of one of the lists, translated shortcut or file-type texts.
struct InstallerTextTriple {
  Text first, second, third;
  bool operator==(const InstallerTextTriple&) const = default;
};

class TInstallerPropertyLists final : public InstallerProperties {
 public:
  // Property table list: name and value in recording order (a name may
  // repeat; the later value wins in the package). CR LF in a value is
  // stored as "$NEWLINE$".
  struct PropertyTableEntry {
    Text name;
    Text value;
    bool operator==(const PropertyTableEntry&) const = default;
  };

  void AddInstallerProperty(TextView name, TextView value);
  void AddPropertyListItem(TextView text);
  // Both at once: the property for the package and its name and value for
  // the list handed to the installer, as an installation command records it.
  void RecordProperty(TextView name, TextView value);

  // The runner's sweep of command headers sets the package property only.
  void SetInstallerProperty(TextView name, TextView value) override { AddInstallerProperty(name, value); }

  const std::vector<PropertyTableEntry>& PropertyTable() const { return propertyTable_; }
  const std::vector<Text>& PropertyList() const { return propertyList_; }
  // Triples (directory property "P" + header + "_1", short name "|" long
  // name, translated description).
  std::vector<InstallerTextTriple>& ShortcutTranslations() { return shortcutTranslations_; }
  // Triples (untranslated ProgId, translated ProgId, translated description).
  std::vector<InstallerTextTriple>& FileTypeTranslations() { return fileTypeTranslations_; }

  // Discards the Property table list once it has been written to the package.
  void ClearPropertyTable() { propertyTable_.clear(); }
  // A first run starts from an empty installer property list.
  void ClearPropertyList() { propertyList_.clear(); }
  void Clear();

 private:
  std::vector<PropertyTableEntry> propertyTable_;
  std::vector<Text> propertyList_;
  std::vector<InstallerTextTriple> shortcutTranslations_;
  std::vector<InstallerTextTriple> fileTypeTranslations_;
};

// The process-wide lists.
TInstallerPropertyLists& InstallerPropertyLists();

}  // namespace quorvex

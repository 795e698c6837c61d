/*
 * Collects the dialog names the resource archive will carry, first from [dialogs] and then from
 * the resource folder's .dfm files, checking that each folder file added can be read as a compiled
 * definition. It then reports every dialog reference that no carried name covers. All names are
 * compared upper-cased.
 */
#include "qvxbuild/core/setup_dialogs.h"

#include <set>

#include "qvxbuild/core/dialog_source.h"
#include "wizard/dialog_definition.h"

namespace quorvex::builder {
namespace {

bool EndsWithIgnoreCase(TextView text, TextView suffix) {
  return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

std::vector<SourceError> CheckSetupDialogs(const CompiledSetup& setup, TextView resourceFolder,
                                           const SourceFiles& files) {
  std::vector<SourceError> errors;
  // Upper-cased dialog names ("/" between folders) the archive will carry.
  std::set<Text> carried;
  for (const CompiledDialog& dialog : setup.dialogs) carried.insert(UpperText(dialog.name));

  // A resource folder that cannot be listed counts as empty.
  const std::vector<Text> resources = files.FilesBelow(resourceFolder).value_or(std::vector<Text>());
  for (const Text& relative : resources) {
    if (!EndsWithIgnoreCase(relative, kDialogExtension)) continue;
    // Example: "pages/Welcome.DFM" gives PAGES/WELCOME.
    const Text name = UpperText(TextView(relative).substr(0, relative.size() - kDialogExtension.size()));
    // A second folder file whose name differs only in letter case is skipped here too.
    if (!carried.insert(name).second) continue;  // replaced by a compiled dialog of [dialogs]
    const Text path = JoinPath(resourceFolder, relative);
    const std::optional<std::string> bytes = files.ReadFile(path);
    if (!bytes) {
      errors.push_back(SourceError{path, 0, u"the dialog definition cannot be read"});
    } else if (!IsCompiledDialog(*bytes)) {
      errors.push_back(SourceError{path, 0, u"this dialog definition is not compiled: name it in [dialogs] so that "
                                            u"the builder compiles it"});
    } else {
      try {
        // Called only for its exception; the parsed definition is discarded.
        ReadDialogDefinition(*bytes);
      } catch (const EDialogDefinitionError& error) {
        errors.push_back(SourceError{path, 0, error.Message()});
      }
    }
  }

  for (const DialogReference& reference : setup.dialogReferences) {
    // The name is passed through SlashPath and upper-cased, so it matches the form of the carried
    // set.
    if (carried.count(UpperText(SlashPath(reference.name)))) continue;
    errors.push_back(SourceError{reference.file, reference.line,
                                 u"the dialog \"" + reference.name + u"\" has no definition: name it in [dialogs] or "
                                 u"put " + reference.name + u".dfm into the resource folder"});
  }
  return errors;
}

}  // namespace quorvex::builder

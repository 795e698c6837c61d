/*
 * Holds control text templates under an upper-cased "dialog.control" key, and looks up
 * translations by a case-insensitive linear scan of three parallel lists.
 */
#include "wizard/control_texts.h"

#include <algorithm>

namespace quorvex {

const Text& ControlTextTemplates::Template(TextView dialogFile, TextView controlName, TextView designText) {
  Text key = UpperText(dialogFile) + u'.' + UpperText(controlName);
  // try_emplace leaves an existing entry as it is, so designText counts only on a key's first
  // call.
  return templates_.try_emplace(std::move(key), designText).first->second;
}

const Text* DialogTranslations::Find(TextView dialogFile, TextView controlName) const {
  const size_t count = std::min({dialogs.size(), controls.size(), texts.size()});
  for (size_t index = 0; index < count; ++index) {
    if (EqualsIgnoreCase(dialogs[index], dialogFile) && EqualsIgnoreCase(controls[index], controlName)) {
      return &texts[index];
    }
  }
  return nullptr;
}

}  // namespace quorvex

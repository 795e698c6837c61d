// The design texts of the pages' controls and their translations. A page's
// texts are templates: each binding starts again from the text the
// definition gave (recorded the first time the control is bound), takes the
// active language's translation of it when there is one, and expands it.
#pragma once

#include <map>
#include <vector>

#include "platform/text.h"

namespace quorvex {

// Template texts keyed by "<dialog file name>.<control name>" (no regard to
// case). An entry is written once and never overwritten.
class ControlTextTemplates {
 public:
  // The recorded template, recording designText first when there is none.
  const Text& Template(TextView dialogFile, TextView controlName, TextView designText);
  void Clear() { templates_.clear(); }

 private:
  std::map<Text, Text> templates_;  // keys upper-cased
};

// The dialog translations of the language module: parallel lists of dialog
// file names, control names and translated texts.
struct DialogTranslations {
  std::vector<Text> dialogs;
  std::vector<Text> controls;
  std::vector<Text> texts;

  // The first translation whose dialog and control match (no regard to
  // case), or nullptr.
  const Text* Find(TextView dialogFile, TextView controlName) const;
};

}  // namespace quorvex

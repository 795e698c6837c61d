// The wizard caption: the caption of the wizard's pages and of the engine's
// message boxes.
#pragma once

#include "platform/text.h"

namespace quorvex {

// With the logo flag (ZARPLOGO "TRUE") the title alone; otherwise the title,
// " - " and "Quorvex Wizard", or "Quorvex Wizard" alone for an empty title.
inline Text WizardCaption(TextView title, bool logo) {
  constexpr TextView product = u"Quorvex Wizard";
  if (logo) return Text(title);
  if (title.empty()) return Text(product);
  return Text(title) + u" - " + Text(product);
}

}  // namespace quorvex

/*
 * Writes the product identity and empty cache values for a run without an engine cache service.
 */
#include "engine/runner_services.h"

#include "engine/variables.h"

namespace quorvex {

// STARTMENU is written again with the title, matching its pre-initialisation value.
void RunFirstRunBootStrap(const ScriptImage& image) {
  constexpr TextView origin = u"Bootstrap";
  SetVariable(u"PRODUCTCODE", image.ProductCode, origin);
  SetVariable(u"REVISIONCODE", image.RevisionCode, origin);
  SetVariable(u"UNINSTALLLINK", u"", origin);
  SetVariable(u"ENGINECACHE", u"", origin);
  SetVariable(u"DATADIR", u"", origin);
  SetVariable(u"NEEDSUPGRADE", u"FALSE", origin);
  SetVariable(u"MAINTENANCE", u"FALSE", origin);
  SetVariable(u"STARTMENU", image.Title, origin);
}

}  // namespace quorvex

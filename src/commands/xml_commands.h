// The XML file commands: "Get XML File Settings", "Evaluate XPath Query" and
// "Edit XML File". Missing or malformed files read as empty results; edits
// replace the file only once its new content is complete.
#pragma once

#include "engine/command_context.h"

namespace quorvex {

void RunGetXmlFileSettings(CommandContext& context);
void RunEvaluateXPathQuery(CommandContext& context);
void RunEditXmlFile(CommandContext& context);

}  // namespace quorvex

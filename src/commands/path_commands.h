// Commands that take paths apart or normalise them: "Extract Path",
// "Convert Path".
#pragma once

#include "commands/command_services.h"
#include "engine/command_context.h"

namespace quorvex {

void RunExtractPath(CommandContext& context);
void RunConvertPath(CommandContext& context);

// "Extract Path" of value by mode (0 file name ... 6 doubled backslashes
// made single; other modes give value unchanged).
Text ExtractPathPart(TextView value, int32_t mode);

// The drive part of a path: "C:" or the "\\server\share" of a UNC path; "".
Text FileDrive(TextView path);

// "Convert Path" of an expanded path: made absolute (below setupFolder when
// it has no drive), then its short or long form when something exists
// there, otherwise "".
Text ConvertPathForm(CommandSystem& system, const CommandSystem::FileSystemView& view, TextView path,
                     TextView setupFolder, bool shortForm);

}  // namespace quorvex

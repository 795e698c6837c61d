// The archive commands: "Extract 7Zip Archive", "Compress 7Zip Archive",
// "Delete 7Zip Archive" and "Test 7Zip Archive" hand their work to an
// archive worker and wait for it; "List 7Zip Archive" lists on the script
// thread. Each writes "SUCCESS" or the error text (List: the item paths, or
// "#ERROR\" and the error text) into its result variable.
#pragma once

#include "engine/command_context.h"

namespace quorvex {

void RunExtract7ZipArchive(CommandContext& context);
void RunCompress7ZipArchive(CommandContext& context);
void RunDelete7ZipArchive(CommandContext& context);
void RunTest7ZipArchive(CommandContext& context);
void RunList7ZipArchive(CommandContext& context);

}  // namespace quorvex

// "Read from Text File" and "Write to Text File". The engine keeps at most
// one text file open for reading, in its EngineState, so that successive
// reads of the same file go on where the last one stopped.
#pragma once

#include "engine/command_context.h"

namespace quorvex {

// The open text file with its name as the script gave it; EngineState
// holds it between lines.
class OpenTextFile;

void RunReadFromTextFile(CommandContext& context);
void RunWriteToTextFile(CommandContext& context);

}  // namespace quorvex

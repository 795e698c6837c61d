// The message identifiers of the assembly-cache tool, carried as a string
// table by its message library (gacutlrc.dll) beside it.
#pragma once

#define QUORVEX_TOOL_MESSAGE_USAGE 1
#define QUORVEX_TOOL_MESSAGE_NO_CACHE 2
#define QUORVEX_TOOL_MESSAGE_REMOVED 3
#define QUORVEX_TOOL_MESSAGE_NOT_IN_CACHE 4
#define QUORVEX_TOOL_MESSAGE_STILL_REFERENCED 5
#define QUORVEX_TOOL_MESSAGE_REFUSED 6
#define QUORVEX_TOOL_MESSAGE_REMOVED_WHEN_UNUSED 7

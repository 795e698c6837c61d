// The RCDATA identifiers under which the engine carries the assembly-cache
// tool and its files (assembly_tools.rc), shared by the resource script and
// the command that writes them out.
#pragma once

#define QUORVEX_ASSEMBLY_TOOL_PROGRAM 3101
#define QUORVEX_ASSEMBLY_TOOL_NEW_RUNTIME_CONFIG 3102
#define QUORVEX_ASSEMBLY_TOOL_OLD_RUNTIME_CONFIG 3103
#define QUORVEX_ASSEMBLY_TOOL_MESSAGES 3104

#ifndef RC_INVOKED
namespace quorvex {
inline constexpr int kAssemblyToolProgramResource = QUORVEX_ASSEMBLY_TOOL_PROGRAM;
inline constexpr int kAssemblyToolNewRuntimeConfigResource = QUORVEX_ASSEMBLY_TOOL_NEW_RUNTIME_CONFIG;
inline constexpr int kAssemblyToolOldRuntimeConfigResource = QUORVEX_ASSEMBLY_TOOL_OLD_RUNTIME_CONFIG;
inline constexpr int kAssemblyToolMessagesResource = QUORVEX_ASSEMBLY_TOOL_MESSAGES;
}  // namespace quorvex
#endif

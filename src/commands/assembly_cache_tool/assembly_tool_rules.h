// The assembly-cache tool that "Remove Assemblies" writes into the support
// folder and runs: how it reads its command line and its configuration
// file, and the exit codes it ends with. Portable, so the rules are tested
// natively.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/text.h"

namespace quorvex {

// The tool's exit codes. Only kAssemblyRemoved counts as success; the
// engine then tries no further tool.
enum class AssemblyToolExit : int32_t {
  kAssemblyRemoved = 0,      // removed, or removed once it is no longer in use
  kUsage = 1,                // no "/u" and assembly name
  kNoAssemblyCache = 2,      // no runtime, no fusion library, no cache interface
  kNotInCache = 3,           // this runtime's cache does not hold the assembly
  kStillReferenced = 4,      // in use or kept by install references of other products
  kRemovalFailed = 5,        // the cache refused for another reason
};

// The assembly's display name from what follows the program on the tool's
// command line: "/u" (or "-u", any letter case), blanks, then the name up to
// the end (it may hold blanks: it is not quoted). Surrounding blanks and a
// pair of enclosing double quotes are dropped. Nothing for anything else.
std::optional<Text> UninstallTarget(TextView arguments);

// The part of a command line after its program (quoted or not).
TextView ArgumentsAfterProgram(TextView commandLine);

// The runtime version the tool binds to, from its configuration file (the
// "version" attribute of the first supportedRuntime element, for example
// "v4.0.30319"); "" when the file names none, and the tool takes the
// newest runtime installed.
Text RuntimeVersionFromConfiguration(std::string_view configurationBytes);

}  // namespace quorvex

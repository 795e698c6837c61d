// The command line of a setup run: the raw tail published as CMDLINE, the
// switches that steer the start-up, and the NAME=VALUE / NAME:VALUE
// arguments that become protected variables. Pure text rules, no system.
#pragma once

#include <vector>

#include "engine/variables.h"
#include "platform/text.h"

namespace quorvex {

// Everything the command line says, read once at start-up.
struct CommandLineSwitches {
  bool silent = false;    // "/s", "-s", "/qn", "-qn" (any letter case, exact)
  bool noSplash = false;  // "/update", "-update", "/updatesetup", "-updatesetup"
  // Value switches: the lower-cased argument without its first three
  // characters; empty when the switch is absent.
  Text logPath;            // "/l=" or "-l=", published as LOGGED
  Text groupPolicyValue;   // "/g="
  Text wrapperPath;        // "/m=", the self-extracting wrapper that started the engine
  Text sourcesFolder;      // "/p=" or "-p=", the original setup sources
  // Derived from the values above.
  Text gpoPath;  // folder part of the "/g=" value, with a trailing backslash
  Text sfxPath;  // folder of the "/m=" value, with a trailing backslash
  Text sfxFile;  // file name of the "/m=" value
  // NAME=VALUE and NAME:VALUE arguments, NAME upper-cased, in order.
  TCommandLineLists lists;
};

// The command line after the program name: a quoted program name ends one
// character after its closing quote, an unquoted one at the first space; a
// bare program name leaves nothing.
Text CommandLineTail(TextView commandLine);

// Reads the arguments after the program name (already split with the usual
// Windows quoting rules). For each value switch only the first matching
// argument counts.
CommandLineSwitches ParseCommandLineSwitches(const std::vector<Text>& arguments);

// The folder part of a path (everything up to its last backslash or drive
// colon) with a trailing backslash; "" when the path names no folder.
Text FolderPartWithBackslash(TextView path);

}  // namespace quorvex

// The assemblies an installer database lists (tables MsiAssembly and
// MsiAssemblyName), read through the Windows Installer database functions.
#pragma once

#include <vector>

#include "commands/assembly_removal_rules.h"
#include "platform/text.h"

namespace quorvex {

struct InstallerAssemblyReading {
  std::vector<InstallerAssembly> assemblies;
  // Why the database could not be read (with the system's code), or that it
  // has no assembly table; "" when it was read.
  Text failure;
};

// Opens the database read-only; every MsiAssembly row's component key with
// the values of its "Name" and "Version" rows, in table order.
InstallerAssemblyReading ReadInstallerAssemblies(TextView databasePath);

}  // namespace quorvex

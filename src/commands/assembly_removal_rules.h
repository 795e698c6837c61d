// "Remove Assemblies": which assemblies the setup's installer database
// lists, and what the assembly-cache tools are asked. Portable, so the
// pairing rule is tested natively; the database and the tools are reached
// in remove_assemblies_command.cpp.
#pragma once

#include <vector>

#include "platform/text.h"

namespace quorvex {

// The queries on the installer database, as the engine has always sent
// them (spacing included).
inline constexpr TextView kAssemblyComponentsQuery = u"SELECT * FROM  `MsiAssembly`";
Text AssemblyNameQuery(TextView componentKey);
Text AssemblyVersionQuery(TextView componentKey);

// One row of MsiAssembly with the values of its MsiAssemblyName rows named
// "Name" and "Version" (normally one of each).
struct InstallerAssembly {
  Text component;
  std::vector<Text> names;
  std::vector<Text> versions;
};

struct AssemblyRemovalPlan {
  // The tool arguments, one per assembly: "/u " + name + ",Version=" + version.
  std::vector<Text> toolArguments;
  // Why nothing is removed, for the execution log; "" when arguments follow.
  Text refusal;
};

// Pairs names with versions. Nothing is removed when either list is empty or
// the lists differ in length; and a name is only ever paired with the
// version of its own component, so an assembly that lacks one of the two
// cannot shift the others onto the wrong versions (which could remove
// another product's version of an assembly).
AssemblyRemovalPlan PlanAssemblyRemoval(const std::vector<InstallerAssembly>& assemblies);

// Where a tool comes from: written out of the engine's resources into the
// support folder, or the runtime's own under the Windows folder.
enum class AssemblyToolPlace { SupportFolder, WindowsFolder };

struct AssemblyToolFile {
  TextView fileName;
  int resourceId;  // RCDATA of the engine
};

struct AssemblyCacheTool {
  AssemblyToolPlace place;
  TextView program;  // file name, or path under the Windows folder
  std::vector<AssemblyToolFile> files;  // written before the first run (program first)
};

// The tools in the order they are tried, while the one before ended with an
// exit code other than 0.
const std::vector<AssemblyCacheTool>& AssemblyCacheTools();

}  // namespace quorvex

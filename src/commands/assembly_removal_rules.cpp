/*
 * Builds the installer-database queries for an assembly's name and version, and turns the listed
 * assemblies into either tool arguments or a refusal. It also holds the assembly-cache tools in
 * the order they are tried. PlanAssemblyRemoval first totals names and versions across all
 * components. Only when the totals match and every component pairs evenly does it write one
 * argument per name.
 */
#include "commands/assembly_removal_rules.h"

#include "commands/assembly_cache_tool/assembly_tool_resources.h"

namespace quorvex {

// Selects the Value of the component's MsiAssemblyName row named Name; the component key is placed
// between single quotes as given.
Text AssemblyNameQuery(TextView componentKey) {
  return u"SELECT `Value` FROM  `MsiAssemblyName` WHERE `Component_`='" + Text(componentKey) + u"' AND `Name`='Name'";
}

Text AssemblyVersionQuery(TextView componentKey) {
  return u"SELECT `Value` FROM  `MsiAssemblyName` WHERE `Component_`='" + Text(componentKey) +
         u"' AND `Name`='Version'";
}

AssemblyRemovalPlan PlanAssemblyRemoval(const std::vector<InstallerAssembly>& assemblies) {
  AssemblyRemovalPlan plan;
  size_t names = 0;
  size_t versions = 0;
  Text unpaired;
  for (const InstallerAssembly& assembly : assemblies) {
    names += assembly.names.size();
    versions += assembly.versions.size();
    // Only the first component whose counts differ is kept, for the refusal text.
    if (assembly.names.size() != assembly.versions.size() && unpaired.empty()) unpaired = assembly.component;
  }
  // Either total at zero refuses here, before the count message; for example 2 names and no
  // versions.
  if (names == 0 || versions == 0) {
    plan.refusal = u"the installer database lists no assembly with a name and a version";
    return plan;
  }
  // Equal totals can still hide a mismatch: component A with 2 names and 0 versions and B with 0
  // names and 2 versions give 2 and 2, but unpaired holds A, so nothing is removed.
  if (names != versions || !unpaired.empty()) {
    plan.refusal = u"the installer database lists " + IntToText(static_cast<int64_t>(names)) + u" assembly names and " +
                   IntToText(static_cast<int64_t>(versions)) + u" versions";
    if (!unpaired.empty()) plan.refusal += u" (component " + unpaired + u" does not have one of each)";
    plan.refusal += u": no assembly is removed";
    return plan;
  }
  for (const InstallerAssembly& assembly : assemblies) {
    for (size_t i = 0; i < assembly.names.size(); ++i) {
      plan.toolArguments.push_back(u"/u " + assembly.names[i] + u",Version=" + assembly.versions[i]);
    }
  }
  return plan;
}

const std::vector<AssemblyCacheTool>& AssemblyCacheTools() {
  // A function-local static, built on the first call; later calls return the same vector.
  static const std::vector<AssemblyCacheTool> tools = {
      {AssemblyToolPlace::SupportFolder,
       u"mgacy.exe",
       {{u"mgacy.exe", kAssemblyToolProgramResource},
        {u"mgacy.exe.config", kAssemblyToolNewRuntimeConfigResource},
        {u"gacutlrc.dll", kAssemblyToolMessagesResource}}},
      {AssemblyToolPlace::SupportFolder,
       u"mgac.exe",
       {{u"mgac.exe", kAssemblyToolProgramResource}, {u"mgac.exe.config", kAssemblyToolOldRuntimeConfigResource}}},
      {AssemblyToolPlace::WindowsFolder, u"Microsoft.NET\\Framework\\v1.1.4322\\gacutil.exe", {}},
  };
  return tools;
}

}  // namespace quorvex

// What "Remove Assemblies" asks the assembly-cache tools, and how the tool
// reads its command line and configuration file.
#include "commands/assembly_removal_rules.h"
#include "commands/assembly_cache_tool/assembly_tool_rules.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

// Each component's names are paired only with that same component's versions. When one component's
// name and version counts differ, or no pair results at all, the whole plan is refused and no tool
// arguments are produced. A component with no rows at all is skipped, not refused.
TEST(AssemblyRemovalPlan, PairsEachNameWithItsOwnComponentsVersion) {
  struct Case {
    const char* why;
    std::vector<InstallerAssembly> assemblies;
    std::vector<Text> arguments;  // empty: refused
  };
  const Case cases[] = {
      {"one per component",
       {{u"CompA", {u"Alpha.Core"}, {u"1.0.0.0"}}, {u"CompB", {u"Beta Lib"}, {u"2.5.0.1"}}},
       {u"/u Alpha.Core,Version=1.0.0.0", u"/u Beta Lib,Version=2.5.0.1"}},
      {"no assemblies", {}, {}},
      {"names without versions", {{u"CompA", {u"Alpha.Core"}, {}}}, {}},
      {"unequal lists", {{u"CompA", {u"Alpha.Core", u"Alpha.Extra"}, {u"1.0.0.0"}}}, {}},
      // Equal totals, but pairing across components would give Beta the
      // version of Alpha.
      {"one lacks a version, another a name",
       {{u"CompA", {u"Alpha.Core"}, {}}, {u"CompB", {u"Beta"}, {u"2.0.0.0"}}, {u"CompC", {}, {u"3.0.0.0"}}},
       {}},
      {"a component without assembly rows among good ones",
       {{u"CompA", {}, {}}, {u"CompB", {u"Beta"}, {u"2.0.0.0"}}},
       {u"/u Beta,Version=2.0.0.0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const AssemblyRemovalPlan plan = PlanAssemblyRemoval(c.assemblies);
    EXPECT_EQ(plan.toolArguments, c.arguments);
    // Ties the two fields together: a refusal text is set exactly when the argument list is empty.
    // So an empty input ("no assemblies") must also come back with a reason.
    EXPECT_EQ(plan.refusal.empty(), !c.arguments.empty()) << "a refusal says why, and only a refusal";
  }
}

TEST(AssemblyRemovalPlan, QueriesNameTheComponentAndTheRow) {
  // The expected text keeps the double space after FROM. The component name goes between single
  // quotes as given, dot included, and only the row name ('Name' or 'Version') differs between the
  // two queries.
  EXPECT_EQ(AssemblyNameQuery(u"Comp.1"),
            u"SELECT `Value` FROM  `MsiAssemblyName` WHERE `Component_`='Comp.1' AND `Name`='Name'");
  EXPECT_EQ(AssemblyVersionQuery(u"Comp.1"),
            u"SELECT `Value` FROM  `MsiAssemblyName` WHERE `Component_`='Comp.1' AND `Name`='Version'");
}

// The switch matches /u, /U or -u. A quoted program path containing spaces is skipped first.
// Trailing spaces and surrounding quotes are removed from the target. A bare or blank switch, /uf,
// another switch, no switch, or an unclosed quote all give nullopt.
TEST(AssemblyTool, ReadsTheAssemblyAfterTheUninstallSwitch) {
  struct Case {
    Text commandLine;
    std::optional<Text> target;
  };
  const Case cases[] = {
      {u"\"C:\\qvx 1\\mgacy.exe\" /u Alpha.Core,Version=1.0.0.0", u"Alpha.Core,Version=1.0.0.0"},
      {u"mgac.exe /U  Beta Lib,Version=2.5.0.1  ", u"Beta Lib,Version=2.5.0.1"},
      {u"mgac.exe -u \"Quoted Name,Version=1.0\"", u"Quoted Name,Version=1.0"},
      {u"mgac.exe /u", std::nullopt},
      {u"mgac.exe /u   ", std::nullopt},
      {u"mgac.exe /uf Alpha", std::nullopt},
      {u"mgac.exe /i Alpha.dll", std::nullopt},
      {u"mgac.exe", std::nullopt},
      {u"\"unclosed /u Alpha", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.commandLine));
    EXPECT_EQ(UninstallTarget(ArgumentsAfterProgram(c.commandLine)), c.target);
  }
}

// The first supportedRuntime element's version attribute wins, with either quote style and spaces
// allowed around '='. Commented-out elements, longer element names such as supportedRuntimeX, and
// attributes such as oldversion are not matched. A missing attribute, an unterminated value or
// empty input give empty text.
TEST(AssemblyTool, TakesItsRuntimeFromTheConfigurationFile) {
  struct Case {
    std::string_view configuration;
    Text version;
  };
  const Case cases[] = {
      {R"(<configuration><startup><supportedRuntime version="v4.0.30319"/></startup></configuration>)", u"v4.0.30319"},
      {"<startup>\n  <supportedRuntime sku='.NETFramework' version = 'v2.0.50727' />\n"
       "  <supportedRuntime version=\"v4.0.30319\"/></startup>",
       u"v2.0.50727"},
      {R"(<!-- <supportedRuntime version="v1.1.4322"/> --><supportedRuntime version="v4.0.30319"/>)", u"v4.0.30319"},
      {R"(<supportedRuntimeX version="v9"/><supportedRuntime oldversion="v1" version="v2.0.50727"/>)", u"v2.0.50727"},
      {R"(<supportedRuntime sku="x"/>)", u""},
      {R"(<supportedRuntime version="v4.0)", u""},
      {"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.configuration));
    EXPECT_EQ(RuntimeVersionFromConfiguration(c.configuration), c.version);
  }
}

}  // namespace
}  // namespace quorvex

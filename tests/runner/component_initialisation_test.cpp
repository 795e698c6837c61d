// The component model in the runner's initialisation: its lists are reset
// with the variables, the bootstrap step may load an earlier selection, and
// the predefined component is defined after it without undoing what the
// earlier selection said of it.
#include <gtest/gtest.h>

#include "bootstrap/command_table.h"
#include "components/component_model.h"
#include "components/component_steps.h"
#include "runner_test_support.h"

namespace quorvex::testing {
namespace {

using Texts = std::vector<Text>;

// A bootstrap step that finds an earlier selection, as maintenance does.
class MaintenanceHost final : public TestHost {
 public:
  void BootStrap(const ScriptImage& image) override {
    TestHost::BootStrap(image);
    namesAtBootStrap = Components().names;
    ComponentModel& model = Components();
    model.names = {Text(kPredefinedComponent), u"Tools"};
    model.states = {u"FALSE", u"TRUE"};
  }
  Texts namesAtBootStrap;
};

class ComponentInitialisation : public ::testing::Test {
 protected:
  void TearDown() override {
    Components() = ComponentModel{};
    ClearAll();
  }

  void Run(TestHost& host) {
    ClearAll();
    EngineState engine;
    host.ProvideRunSteps(engine);
    ProcessComponentSteps steps;
    engine.services.Provide<ComponentSteps>(&steps);
    const ScriptImage image = MakeImage(std::vector<Line>{
        {u"Get Component State", {Text(kPredefinedComponent), u"PREDEFINED"}},
        {u"Get Component State", {u"Stale", u"STALE"}},
    });
    ScriptRunner runner(image, StandardCommandTable(), host, engine);
    EXPECT_EQ(runner.Run(u"C:\\Temp\\qvx1\\setup.msi").end, RunEnd::Completed);
  }
};

TEST_F(ComponentInitialisation, AFreshRunStartsWithThePredefinedComponentOnly) {
  ComponentModel& model = Components();
  model.DefineComponent(u"Stale", u"", true);
  model.SetComponentSpace(u"Stale", 5);
  model.DeleteComponent(u"Stale");
  TestHost host;
  Run(host);
  EXPECT_EQ(model.names, Texts{Text(kPredefinedComponent)});
  EXPECT_TRUE(model.deleted.empty());
  EXPECT_EQ(GetVariable(u"PREDEFINED"), u"TRUE");
  EXPECT_EQ(GetVariable(u"STALE"), u"FALSE");
}

TEST_F(ComponentInitialisation, ALoadedSelectionKeepsItsStateOfThePredefinedComponent) {
  Components().DefineComponent(u"Stale", u"", true);
  MaintenanceHost host;
  Run(host);
  EXPECT_TRUE(host.namesAtBootStrap.empty());
  EXPECT_EQ(Components().names, (Texts{Text(kPredefinedComponent), u"Tools"}));
  EXPECT_EQ(GetVariable(u"PREDEFINED"), u"FALSE");
}

}  // namespace
}  // namespace quorvex::testing

// The space figures of the component pages: the volume of TARGETDIR, its
// free space, and what the selection leaves of it.
#include "components/component_space.h"

#include <gtest/gtest.h>

#include "engine/variables.h"
#include "memory_component_system.h"

namespace quorvex::testing {
namespace {

TEST(ComponentSpace, VolumeRoots) {
  struct Case {
    TextView path, root;
  };
  for (const Case& c : {Case{u"C:\\Program Files\\App\\", u"C:\\"}, Case{u"d:", u"d:\\"},
                        Case{u"\\\\server\\share\\apps\\x\\", u"\\\\server\\share\\"},
                        Case{u"\\\\server\\share", u"\\\\server\\share\\"}, Case{u"\\\\server", u"\\\\server"},
                        Case{u"\\\\?\\E:\\Long\\Path", u"\\\\?\\E:\\"},
                        Case{u"\\\\?\\UNC\\server\\share\\dir", u"\\\\?\\UNC\\server\\share\\"},
                        Case{u"relative\\folder", u"relative\\folder"}, Case{u"1:\\x", u"1:\\x"}}) {
    EXPECT_EQ(VolumeRootOf(c.path), c.root) << TextToUtf8(c.path);
  }
}

class SpaceFiguresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ClearAll runs here and again in TearDown, so each test starts from and leaves the same
    // cleared state.
    ClearAll();
    model.DefineComponent(u"Tools", u"", true);
    model.DefineComponent(u"Docs", u"", false);
    model.SetComponentSpace(u"Tools", 3000);
    model.SetComponentSpace(u"Docs", 500);
    system.freeBytes[u"D:\\"] = 10000;
  }
  void TearDown() override { ClearAll(); }

  ComponentModel model;
  MemoryComponentSystem system;
};

TEST_F(SpaceFiguresTest, FreeSpaceIsThatOfTheTargetDrive) {
  SetVariable(u"DRIVE", u"D:", u"Test");
  SetVariable(u"TARGETDIR", u"$DRIVE$\\Apps\\Tool\\", u"Test");
  const SpaceFigures figures = ComputeSpaceFigures(model, system, u"Docs");
  EXPECT_EQ(system.freeSpaceQueries, std::vector<Text>{u"D:\\"});
  EXPECT_EQ(figures.componentSize, 500);
  EXPECT_EQ(figures.requiredSpace, 3000);
  EXPECT_EQ(figures.freeSpace, 10000);
  EXPECT_EQ(figures.remainingSpace, 7000);
}

TEST_F(SpaceFiguresTest, WithoutATargetOrAnAnswer) {
  // With no TARGETDIR the free space is -1 and no query is made, so the remaining space becomes -1
  // - 3000 = -3001.
  EXPECT_EQ(FreeSpace(system), -1);
  EXPECT_TRUE(system.freeSpaceQueries.empty());
  EXPECT_EQ(ComputeSpaceFigures(model, system, u"Tools").remainingSpace, -3001);

  SetVariable(u"TARGETDIR", u"Q:\\Nowhere\\", u"Test");
  const SpaceFigures figures = ComputeSpaceFigures(model, system, u"Missing");
  EXPECT_EQ(figures.componentSize, 0);
  EXPECT_FALSE(figures.freeSpace);
  EXPECT_FALSE(figures.remainingSpace);
}

}  // namespace
}  // namespace quorvex::testing

// The runtime-error message box: a dialog a user (or a window driver) finds
// by the wizard caption, with the message as given; none in a silent run.
#include <gtest/gtest.h>

#include "engine/windows/wizard_caption.h"
#include "engine_windows_test_support.h"

namespace quorvex::testing {
namespace {

TEST(WizardCaption, TitleProductAndLogo) {
  EXPECT_EQ(WizardCaption(u"Demo", false), u"Demo - Quorvex Wizard");
  EXPECT_EQ(WizardCaption(u"", false), u"Quorvex Wizard");
  EXPECT_EQ(WizardCaption(u"Demo", true), u"Demo");
  EXPECT_EQ(WizardCaption(u"", true), u"");
}

class RuntimeErrorBox : public ::testing::Test {
 protected:
  TemporaryFolder folder_{L"qvx-runtime-error"};
  EngineState engine_;
  WindowsRunnerHost host_{StartupIn(folder_), engine_};
};

TEST_F(RuntimeErrorBox, ShowsTheMessageUnderTheWizardCaption) {
  const Text message = u"Runtime error in setup script:\r\rSource File: setup\rLine Number: 7\r\rBad value";
  struct Case {
    Text title;
    bool logo;
    std::wstring caption;
  };
  const Case cases[] = {{u"Demo", false, L"Demo - Quorvex Wizard"}, {u"Demo", true, L"Demo"}};
  for (const Case& entry : cases) {
    host_.RefreshCaption(entry.title, entry.logo);
    MessageBoxWatcher watcher;
    host_.ShowRuntimeError(message);
    ASSERT_TRUE(watcher.Seen());
    EXPECT_EQ(watcher.Caption(), entry.caption);
    // The box shows the message's text; how it breaks the lines is its own.
    std::wstring shown = watcher.Message();
    std::erase_if(shown, [](wchar_t unit) { return unit == L'\r' || unit == L'\n'; });
    EXPECT_EQ(shown, L"Runtime error in setup script:Source File: setupLine Number: 7Bad value");
  }
}

TEST_F(RuntimeErrorBox, SilentRunShowsNothing) {
  engine_.silent = true;
  MessageBoxWatcher watcher;
  host_.ShowRuntimeError(u"Runtime error in setup script:");
  EXPECT_FALSE(watcher.Seen());
}

}  // namespace
}  // namespace quorvex::testing

// An interactive installation in a real setup, driven from the test as a
// person would: Welcome, the licence (Next only once it has been scrolled to
// its end and accepted), the destination folder typed in (Browse opens the
// folder picker; cancelling it keeps what was typed), Components, where the samples are left out through the menu of their
// node's image, Ready, Back through Components (which keeps the choice) to
// the folder (which keeps what was typed), Ready again, the progress page
// while the changes are applied, and Finish. The machine then holds the
// program, and nothing of the samples, where it was typed. Screenshots of
// every page go to screenshots/wizard-e2e beside the test program.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/script_text.h"
#include "tests/e2e/setup_fixture.h"
#include "tests/e2e/wizard_driving.h"
#include "tests/support/screenshot.h"
#include "tests/support/tree_view_driver.h"
#include "tests/support/window_driver.h"

namespace quorvex::e2e {
namespace {

using namespace std::chrono_literals;

// The text of the control that stands right of the label, on its line.
std::wstring TextRightOf(HWND page, std::wstring_view label) {
  HWND labelWindow = ChildWithText(page, label);
  if (labelWindow == nullptr) return L"<no label " + std::wstring(label) + L">";
  RECT labelRect;
  GetWindowRect(labelWindow, &labelRect);
  HWND nearest = nullptr;
  LONG nearestLeft = LONG_MAX;
  for (HWND child : test_support::ChildrenOf(page)) {
    RECT rect;
    GetWindowRect(child, &rect);
    if (child == labelWindow || rect.left < labelRect.right || rect.left >= nearestLeft) continue;
    if (std::abs(rect.top - labelRect.top) <= 2) {
      nearest = child;
      nearestLeft = rect.left;
    }
  }
  return nearest ? test_support::TextOf(nearest) : L"<nothing right of " + std::wstring(label) + L">";
}

// The component tree as the person sees it: "Samples [1]", image 1 meaning
// it will be installed, indented by depth.
std::vector<std::wstring> TreeLines(const test_support::ChildProcess& process, HWND tree) {
  std::vector<std::wstring> lines;
  for (const test_support::TreeItemView& item : test_support::TreeItemsOf(process.Handle(), tree)) {
    lines.push_back(std::wstring(static_cast<size_t>(item.depth) * 2, L' ') + item.text + L" [" +
                    std::to_wstring(item.image) + L"]");
  }
  return lines;
}

// Polls until the page shows what is wanted, or the bound runs out.
template <typename Read, typename Value>
Value WaitFor(Read read, const Value& wanted) {
  Value value = read();
  for (auto end = std::chrono::steady_clock::now() + 5s; value != wanted && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(50ms);
    value = read();
  }
  return value;
}

bool Enabled(HWND page, std::wstring_view button) {
  HWND control = ChildWithText(page, button);
  return control != nullptr && IsWindowEnabled(control);
}

// The program into TARGETDIR and the samples into its Samples folder, each
// when selected.
constexpr char kInstallSelection[] =
    "Get Component State(Program, PROGRAM)\n"
    "If(PROGRAM, 4, TRUE, FALSE)\n"
    "  Install Files(*, , $TARGETDIR$, FALSE, FALSE, FALSE, FALSE, , FALSE, FALSE, FALSE, FALSE) {\n"
    "    from core\n"
    "    component Program\n"
    "    file program.txt\n"
    "  }\n"
    "End\n"
    "Get Component State(Samples, SAMPLES)\n"
    "If(SAMPLES, 4, TRUE, FALSE)\n"
    "  Install Files(*, , $TARGETDIR$\\Samples, FALSE, FALSE, FALSE, FALSE, , FALSE, FALSE, FALSE, FALSE) {\n"
    "    from extras\n"
    "    component Samples\n"
    "    file sample.txt\n"
    "  }\n"
    "End\n";

std::string Dialogs() {
  std::string section = "[dialogs]\n";
  for (const char* name : {"welcome", "licence", "folder", "components", "ready", "progress", "finish"}) {
    section += std::string(name) + " = dialogs\\" + name + ".dfm\n";
  }
  return section;
}

SetupSource WizardSource(const std::wstring& payload) {
  SetupSource source;
  source.otherSections = Dialogs() + "[components]\nProgram\nSamples\n";
  for (const char* name : {"welcome", "licence", "folder", "components", "ready", "progress", "finish"}) {
    const std::string path = std::string(QVX_DEFAULT_DIALOGS) + "/" + name + ".dfm";
    source.files.emplace_back(std::string("dialogs\\") + name + ".dfm", ReadSource(path));
    const std::string rules = ReadSource(path + ".qvxf");
    if (!rules.empty()) source.files.emplace_back(std::string("dialogs\\") + name + ".dfm.qvxf", rules);
  }
  std::string licence = "SAMPLE LICENCE\r\n";
  for (int clause = 1; clause <= 60; ++clause) licence += "Clause " + std::to_string(clause) + " of the licence.\r\n";
  source.files.emplace_back("res\\license.txt", licence);
  // 3,000 bytes of program and 2,000 of samples: the space figures show them.
  source.files.emplace_back("core\\program.txt", std::string(3000, 'p'));
  source.files.emplace_back("extras\\sample.txt", std::string(2000, 's'));
  source.script = "Set Variable(NATIVE_ENGINE, TRUE)\n"
                  "Set Variable(DELAYUNTIL_APPLYCHANGES, TRUE)\n"
                  "Set Variable(TARGETDIR, " + Quoted(payload) + ")\n"
                  "Define Component(Program, TRUE, \"The program\")\n"
                  "Define Component(Samples, TRUE, \"Sample documents\")\n"
                  "Set Component Choice(Program, FALSE)\n"
                  "Wizard Loop\n"
                  "Display Dialog(welcome, WIZARD, TRUE)\n"
                  "Display Dialog(licence, WIZARD, TRUE)\n"
                  "Display Dialog(folder, WIZARD, TRUE)\n"
                  "Display Dialog(components, WIZARD, TRUE)\n"
                  "Display Dialog(ready, WIZARD, TRUE)\n"
                  "End\n"
                  "Record(WIZARD TARGETDIR, rec.dll)\n"
                  "Create Folder($TARGETDIR$)\n"
                  + kInstallSelection +
                  "Display Dialog(progress, PAGE, FALSE)\n"
                  "Apply Changes(, RESULT, TRUE, FALSE)\n"
                  "Hide Dialog\n"
                  "Record(PAGE RESULT, rec.dll)\n"
                  "Display Dialog(finish, , TRUE)\n";
  return source;
}

TEST(WizardE2e, APersonInstallsFromWelcomeToFinish) {
  SetupFolder setup;
  const std::wstring typed = setup.PathOf(L"Typed Product");
  ASSERT_TRUE(setup.Build(WizardSource(setup.PathOf(L"Default Product"))));
  const std::wstring shots = test_support::ScreenshotFolder(L"wizard-e2e");
  test_support::ChildProcess process = setup.Start({});
  ASSERT_TRUE(process.Started());
  std::vector<std::wstring> seen;
  auto page = [&](std::wstring_view heading, const wchar_t* shot) {
    HWND window = WaitForPage(process, heading);
    seen.emplace_back(window ? std::wstring(heading) : L"missing " + std::wstring(heading));
    if (window && shot) test_support::SaveScreenshot(window, shots + L"\\" + shot + L".bmp");
    return window;
  };
  auto press = [](HWND window, std::wstring_view button) {
    if (window) test_support::PressButton(window, button);
  };

  HWND welcome = page(L"Welcome to the E2E Test Setup Wizard", L"1-welcome");
  ASSERT_NE(welcome, nullptr);
  press(welcome, L"Next >");
  HWND licence = page(L"License Agreement", L"2-licence");
  ASSERT_NE(licence, nullptr);
  EXPECT_FALSE(Enabled(licence, L"Next >"));
  EXPECT_FALSE(Enabled(licence, L"I accept the agreement"));
  // Read to the end: the agreement can be accepted, and then Next goes on.
  SendMessageW(ChildOfClass(licence, L"Edit", ES_MULTILINE), WM_VSCROLL, SB_BOTTOM, 0);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(Enabled(licence, L"I accept the agreement"));
  press(licence, L"I accept the agreement");
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(Enabled(licence, L"Next >"));
  test_support::SaveScreenshot(licence, shots + L"\\2-licence-accepted.bmp");
  press(licence, L"Next >");

  HWND folder = page(L"Destination Folder", nullptr);
  ASSERT_NE(folder, nullptr);
  SendMessageW(ChildOfClass(folder, L"Edit"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
  std::this_thread::sleep_for(300ms);
  test_support::SaveScreenshot(folder, shots + L"\\3-folder.bmp");
  // Browse opens the folder picker over the page; cancelling it changes
  // nothing of what was typed.
  press(folder, L"Browse...");
  HWND picker = test_support::WaitForWindow(process, {std::wstring(test_support::kDialogClass), L"", true});
  ASSERT_NE(picker, nullptr);
  std::this_thread::sleep_for(500ms);
  test_support::SaveScreenshot(picker, shots + L"\\3-folder-browse.bmp");
  press(picker, L"Cancel");
  const auto pickerBound = std::chrono::steady_clock::now() + test_support::kWindowBound;
  while (IsWindow(picker) && IsWindowVisible(picker) && std::chrono::steady_clock::now() < pickerBound) {
    std::this_thread::sleep_for(30ms);
  }
  EXPECT_FALSE(IsWindow(picker) && IsWindowVisible(picker));
  EXPECT_EQ(test_support::TextOf(ChildOfClass(folder, L"Edit")), typed);
  press(folder, L"Next >");

  // Components: the samples are left out through the menu of their node's
  // image, and the space the selection requires shrinks by their size.
  HWND components = page(L"Select Features", L"4-components");
  ASSERT_NE(components, nullptr);
  HWND tree = ChildOfClass(components, WC_TREEVIEWW);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(TreeLines(process, tree), (std::vector<std::wstring>{L"Program [1]", L"Samples [1]"}));
  EXPECT_EQ(TextRightOf(components, L"Required:"), L"5,000 bytes");
  const std::vector<test_support::TreeItemView> items = test_support::TreeItemsOf(process.Handle(), tree);
  ASSERT_EQ(items.size(), 2u);
  const std::optional<POINT> samplesImage = test_support::TreeItemImagePoint(process.Handle(), tree, items[1]);
  ASSERT_TRUE(samplesImage.has_value());
  ASSERT_TRUE(test_support::ClickAt(*samplesImage));
  HWND menu = test_support::WaitForWindow(process, {.className = L"#32768"});
  ASSERT_NE(menu, nullptr);
  std::this_thread::sleep_for(300ms);
  test_support::SaveScreenshot(components, shots + L"\\4-components-menu.bmp");
  ASSERT_TRUE(test_support::PressKey('U'));  // "Entire feature will be &unavailable"
  EXPECT_EQ(WaitFor([&] { return TreeLines(process, tree); }, std::vector<std::wstring>{L"Program [1]", L"Samples [0]"}),
            (std::vector<std::wstring>{L"Program [1]", L"Samples [0]"}));
  EXPECT_EQ(WaitFor([&] { return TextRightOf(components, L"Required:"); }, std::wstring(L"3,000 bytes")), L"3,000 bytes");
  EXPECT_NE(ChildWithText(components, L"Sample documents"), nullptr);  // the chosen component's description
  std::this_thread::sleep_for(300ms);
  test_support::SaveScreenshot(components, shots + L"\\4-components-without-samples.bmp");
  press(components, L"Next >");
  press(page(L"Ready to Install", L"5-ready"), L"< Back");
  components = page(L"Select Features", nullptr);
  ASSERT_NE(components, nullptr);
  EXPECT_EQ(TreeLines(process, ChildOfClass(components, WC_TREEVIEWW)),
            (std::vector<std::wstring>{L"Program [1]", L"Samples [0]"}));
  EXPECT_EQ(TextRightOf(components, L"Required:"), L"3,000 bytes");
  press(components, L"< Back");
  folder = page(L"Destination Folder", nullptr);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(test_support::TextOf(ChildOfClass(folder, L"Edit")), typed);
  press(folder, L"Next >");
  press(page(L"Select Features", nullptr), L"Next >");
  press(page(L"Ready to Install", nullptr), L"Install");
  HWND finish = page(L"Completing the E2E Test Setup Wizard", L"7-finish");
  press(finish, L"Finish");

  const std::optional<DWORD> exitCode = process.WaitForExit(test_support::kProcessBound);
  if (!exitCode) process.Kill();
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_EQ(*exitCode, 0u);
  EXPECT_EQ(setup.Records(), (std::vector<std::string>{"WIZARD=NEXT", "TARGETDIR=" + ToUtf8(typed), "PAGE=NOTMODAL",
                                                        "RESULT=COMPLETE"}));
  // Exactly the selected product: the program, nothing of the samples.
  std::vector<std::wstring> installed;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(typed, error)) {
    installed.push_back(std::filesystem::relative(entry.path(), typed).wstring());
  }
  EXPECT_FALSE(error) << error.message();
  EXPECT_EQ(installed, std::vector<std::wstring>{L"program.txt"});
}

// A product installed silently without its samples is run again: the
// maintenance run shows the Components page with the installed selection,
// and the space it asks for is only what the change adds. Then the product
// is removed again.
TEST(WizardE2e, AModifyRunShowsTheInstalledSelection) {
  SetupFolder setup;
  const std::wstring target = setup.PathOf(L"Modified Product");
  SetupSource source = WizardSource(target);
  source.productCode = "{5C1D8E27-9A4B-4E63-B0F2-7D3E6A1C9B48}";
  source.title = "Modify Test";
  source.script = "Set Variable(NATIVE_ENGINE, TRUE)\n"
                  "Set Variable(DELAYUNTIL_APPLYCHANGES, TRUE)\n"
                  "Set Variable(TARGETDIR, " + Quoted(target) + ")\n"
                  "Define Component(Program, TRUE, \"The program\")\n"
                  "Define Component(Samples, TRUE, \"Sample documents\")\n"
                  "Set Component Choice(Program, FALSE)\n"
                  "If(REMOVE, 4, TRUE, FALSE)\n"
                  "  Apply Changes(, RESULT, FALSE, TRUE)\n"
                  "  Terminate with Exit Code(0)\n"
                  "End\n"
                  "If(WITHOUT, 5, , FALSE)\n"
                  "  Set Component State($WITHOUT$, FALSE)\n"
                  "End\n"
                  "If(MAINTENANCE, 4, TRUE, FALSE)\n"
                  "  Display Dialog(components, WIZARD, TRUE)\n"
                  "  Get Component State(Samples, SAMPLES)\n"
                  "  Record(MAINTENANCE WIZARD SAMPLES, rec.dll)\n"
                  "  Terminate with Exit Code(0)\n"
                  "End\n"
                  + kInstallSelection +
                  "Apply Changes(, RESULT, TRUE, FALSE)\n"
                  "Record(RESULT, rec.dll)\n";
  const SetupRun installed = BuildAndRunSilently(setup, source, {L"WITHOUT=Samples"});
  ASSERT_TRUE(installed.finished);
  ASSERT_EQ(installed.records, std::vector<std::string>{"RESULT=COMPLETE"});

  test_support::ChildProcess process = setup.Start({});
  ASSERT_TRUE(process.Started());
  HWND components = WaitForPage(process, L"Select Features");
  ASSERT_NE(components, nullptr);
  HWND tree = ChildOfClass(components, WC_TREEVIEWW);
  EXPECT_EQ(TreeLines(process, tree), (std::vector<std::wstring>{L"Program [1]", L"Samples [0]"}));
  EXPECT_EQ(TextRightOf(components, L"Required:"), L"0 bytes");  // all of it is installed
  const std::vector<test_support::TreeItemView> items = test_support::TreeItemsOf(process.Handle(), tree);
  ASSERT_EQ(items.size(), 2u);
  const std::optional<POINT> samplesImage = test_support::TreeItemImagePoint(process.Handle(), tree, items[1]);
  ASSERT_TRUE(samplesImage.has_value());
  ASSERT_TRUE(test_support::ClickAt(*samplesImage));
  ASSERT_NE(test_support::WaitForWindow(process, {.className = L"#32768"}), nullptr);
  ASSERT_TRUE(test_support::PressKey('E'));  // "&Entire feature will be installed on local hard drive"
  EXPECT_EQ(WaitFor([&] { return TreeLines(process, tree); }, std::vector<std::wstring>{L"Program [1]", L"Samples [1]"}),
            (std::vector<std::wstring>{L"Program [1]", L"Samples [1]"}));
  EXPECT_EQ(WaitFor([&] { return TextRightOf(components, L"Required:"); }, std::wstring(L"2,000 bytes")), L"2,000 bytes");
  std::this_thread::sleep_for(300ms);
  test_support::SaveScreenshot(components, test_support::ScreenshotFolder(L"wizard-e2e") + L"\\maintenance-components.bmp");
  test_support::PressButton(components, L"Next >");
  const std::optional<DWORD> exitCode = process.WaitForExit(test_support::kProcessBound);
  if (!exitCode) process.Kill();
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_EQ(setup.Records(), (std::vector<std::string>{"MAINTENANCE=TRUE", "WIZARD=NEXT", "SAMPLES=TRUE"}));

  const SetupRun removed = setup.Run({L"/s", L"REMOVE=TRUE"});
  EXPECT_TRUE(removed.finished);
  EXPECT_EQ(removed.exitCode, 0u);
  EXPECT_EQ(GetFileAttributesW((target + L"\\program.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace quorvex::e2e

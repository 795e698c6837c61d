// The wizard's ways out of an installation, driven as a person would:
//   - Cancel pressed on the progress page while the changes are applied,
//     confirmed with Yes: the installation stops where the question found
//     it and is rolled back, and the machine is as it was;
//   - the wizard sample (examples/wizard) installed, then its cached setup
//     run as the system's programs list runs it (the uninstall entry's
//     command): without the silent switch the maintenance page comes up with
//     Remove chosen and Next removes the product with its progress shown;
//     with the switch it goes silently. Either way nothing of the product is
//     left: files, uninstall entry, engine cache.
// Screenshots of the pages go to screenshots/wizard-maintenance beside the
// test program.
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/text.h"
#include "qvxbuild/windows/setup_builder.h"
#include "tests/e2e/script_text.h"
#include "tests/e2e/setup_fixture.h"
#include "tests/e2e/wizard_driving.h"
#include "tests/support/machine_snapshot.h"
#include "tests/support/registry_test_key.h"
#include "tests/support/saved_registry_value.h"
#include "tests/support/screenshot.h"
#include "tests/support/window_driver.h"

namespace quorvex::e2e {
namespace {

using namespace std::chrono_literals;
using test_support::RegistryViews;

constexpr REGSAM kEngineView = KEY_WOW64_32KEY;
constexpr wchar_t kSessionManager[] = L"System\\CurrentControlSet\\Control\\Session Manager";

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring SystemFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// A screenshot once the window has had time to paint.
void Shoot(HWND window, const std::wstring& name) {
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(test_support::SaveScreenshot(window, test_support::ScreenshotFolder(L"wizard-maintenance") + L"\\" +
                                                       name + L".bmp"))
      << ToUtf8(name);
}

// The message box of the process that shows text, or null.
HWND WaitForMessageBox(const test_support::ChildProcess& process, std::wstring_view text) {
  const auto end = std::chrono::steady_clock::now() + test_support::kWindowBound;
  while (std::chrono::steady_clock::now() < end) {
    for (HWND window : test_support::TopLevelWindowsOf(process.Id())) {
      if (!test_support::Matches(window, {std::wstring(test_support::kDialogClass), L"", true})) continue;
      for (const std::wstring& shown : test_support::ReadTexts(window).statics) {
        if (shown == text) return window;
      }
    }
    std::this_thread::sleep_for(30ms);
  }
  return nullptr;
}

struct BarReading {
  int position = 0;
  int maximum = 0;
};

BarReading ReadBar(HWND page) {
  HWND bar = ChildOfClass(page, PROGRESS_CLASSW);
  if (bar == nullptr) return {};
  return {static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0)),
          static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0))};
}

std::optional<DWORD> WaitForExit(test_support::ChildProcess& process) {
  const std::optional<DWORD> exitCode = process.WaitForExit(test_support::kProcessBound);
  if (!exitCode) process.Kill();
  return exitCode;
}

// ---- A cancel on the progress page --------------------------------------

constexpr wchar_t kCancelKey[] = L"Software\\QuorvexE2E\\WizardCancel";
constexpr int kPayloadFiles = 600;

// How many files the folder holds (none when it does not exist).
int FilesIn(const std::wstring& folder) {
  int count = 0;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) ++count;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return count;
}

// Welcome, Ready, then the progress page while a payload of many files is
// applied: long enough under Wine for a person to press Cancel in the
// middle of it.
SetupSource CancelSource(const std::wstring& target) {
  SetupSource source;
  source.otherSections = "[dialogs]\n";
  for (const char* name : {"welcome", "ready", "progress", "finish"}) {
    source.otherSections += std::string(name) + " = dialogs\\" + name + ".dfm\n";
    source.files.emplace_back(std::string("dialogs\\") + name + ".dfm",
                              ReadSource(std::string(QVX_DEFAULT_DIALOGS) + "/" + name + ".dfm"));
  }
  source.otherSections += "[components]\nProgram\n";
  std::string fileLines;
  for (int i = 0; i < kPayloadFiles; ++i) {
    const std::string name = "file" + std::to_string(i) + ".bin";
    std::string bytes(16 * 1024, '\0');
    for (size_t at = 0; at < bytes.size(); ++at) bytes[at] = static_cast<char>((at * 131 + i * 7) & 0xFF);
    source.files.emplace_back("payload\\" + name, std::move(bytes));
    fileLines += "    file " + name + "\n";
  }
  source.script = "Set Variable(NATIVE_ENGINE, TRUE)\n"
                  "Set Variable(DELAYUNTIL_APPLYCHANGES, TRUE)\n"
                  "Set Variable(ABORTONERROR, TRUE)\n"
                  "Set Variable(TARGETDIR, " + Quoted(target) + ")\n"
                  "Define Component(Program, TRUE, \"The program\")\n"
                  "Wizard Loop\n"
                  "Display Dialog(welcome, WIZARD, TRUE)\n"
                  "Display Dialog(ready, WIZARD, TRUE)\n"
                  "End\n"
                  "Write Registry(0, 4, \"Software\\QuorvexE2E\\WizardCancel\", Folder, $TARGETDIR$, TRUE, FALSE)\n"
                  "Install Files(*, , $TARGETDIR$, FALSE, FALSE, FALSE, FALSE, , FALSE, FALSE, FALSE, FALSE) {\n"
                  "    from payload\n"
                  "    component Program\n" +
                  fileLines +
                  "  }\n"
                  "Display Dialog(progress, PAGE, FALSE)\n"
                  "Apply Changes(, RESULT, TRUE, FALSE)\n"
                  "Hide Dialog\n"
                  "If(RESULT, 4, CANCEL, FALSE)\n"
                  "  Terminate with Exit Code(3)\n"
                  "End\n"
                  "Display Dialog(finish, , TRUE)\n";
  return source;
}

TEST(WizardCancelE2e, ACancelConfirmedOnTheProgressPageHoldsTheInstallationAndRollsItBack) {
  for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    test_support::RemoveRegistryTree(root, kCancelKey, kEngineView);
  }
  SetupFolder setup;
  const std::wstring target = setup.PathOf(L"target");
  ASSERT_TRUE(setup.Build(CancelSource(target)));
  test_support::SnapshotScope scope;
  scope.AddRegistryTree(HKEY_LOCAL_MACHINE, L"Software\\QuorvexE2E", RegistryViews::Both);
  scope.AddFolderTree(target);
  const test_support::MachineSnapshot before = test_support::MachineSnapshot::Capture(scope);

  test_support::ChildProcess process = setup.Start({});
  ASSERT_TRUE(process.Started());
  HWND welcome = WaitForPage(process, L"Welcome to the E2E Test Setup Wizard");
  ASSERT_NE(welcome, nullptr);
  test_support::PressButton(welcome, L"Next >");
  HWND ready = WaitForPage(process, L"Ready to Install");
  ASSERT_NE(ready, nullptr);
  test_support::PressButton(ready, L"Install");
  HWND progress = WaitForPage(process, L"Installing");
  ASSERT_NE(progress, nullptr);
  // Cancel once the installation is under way: the first tenth of the
  // payload is in the target folder (the bar follows only once a second).
  const auto bound = std::chrono::steady_clock::now() + test_support::kWindowBound;
  while (FilesIn(target) < kPayloadFiles / 10 && std::chrono::steady_clock::now() < bound) {
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_GE(FilesIn(target), kPayloadFiles / 10);
  ASSERT_TRUE(test_support::PressButton(progress, L"Cancel"));

  HWND question = WaitForMessageBox(process, L"Are you sure you want to cancel?");
  ASSERT_NE(question, nullptr);
  // The page shows the workers' progress once a second: after one refresh
  // it shows where the question found the installation.
  std::this_thread::sleep_for(1500ms);
  Shoot(progress, L"cancel-1-progress-asking");
  Shoot(question, L"cancel-2-question");
  // The installation holds while the question is up: the page's clock keeps
  // showing the workers' progress, and it does not move.
  const BarReading asked = ReadBar(progress);
  std::this_thread::sleep_for(2500ms);
  EXPECT_EQ(ReadBar(progress).position, asked.position);
  EXPECT_GT(asked.position, 0) << "the installation had not begun when Cancel was pressed";
  EXPECT_LT(asked.position, asked.maximum) << "the installation had ended when Cancel was pressed";
  ASSERT_TRUE(test_support::PressButton(question, L"Yes"));

  HWND cancelled = WaitForMessageBox(process, L"Setup cancelled");
  ASSERT_NE(cancelled, nullptr);
  Shoot(cancelled, L"cancel-3-cancelled");
  test_support::PressButton(cancelled, L"OK");

  const std::optional<DWORD> exitCode = WaitForExit(process);
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_EQ(*exitCode, 3u);  // the script's own answer to RESULT "CANCEL"
  EXPECT_TRUE(test_support::SameMachineState(before, test_support::MachineSnapshot::Capture(scope)));
}

// ---- The wizard sample's maintenance ------------------------------------

constexpr wchar_t kSampleTitle[] = L"Wizard Sample";
constexpr wchar_t kSampleProductCode[] = L"{8B2E4C61-3D7A-4F95-9C18-6E0A2B4D7F53}";

std::wstring UninstallEntry(std::wstring_view name) {
  return L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + std::wstring(name);
}
std::wstring IdentEntry() { return L"SOFTWARE\\Tellamor\\Quorvex\\Ident.Cache\\" + std::wstring(kSampleProductCode); }

class WizardSampleMaintenanceE2e : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }

  // Nothing of the sample is left from a run that failed half-way.
  void Clean() {
    for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      for (const std::wstring& key : {UninstallEntry(kSampleTitle), UninstallEntry(kSampleProductCode), IdentEntry()}) {
        test_support::RemoveRegistryTree(root, key, kEngineView);
      }
      for (const wchar_t* key : {L"SOFTWARE\\Tellamor\\Quorvex\\Ident.Cache", L"SOFTWARE\\Tellamor\\Quorvex",
                                 L"SOFTWARE\\Tellamor"}) {
        RegDeleteKeyExW(root, key, kEngineView, 0);
      }
      test_support::CreateRegistryKey(root, UninstallEntry(L""), kEngineView);
    }
    std::error_code ignored;
    std::filesystem::remove_all(ProductFolder(), ignored);
  }

  // Where the sample installs by default: the engine runs as a 32-bit setup
  // does (its registry view is the 32-bit one), so in its program-files
  // folder.
  static std::wstring ProductFolder() { return SystemFolder(CSIDL_PROGRAM_FILESX86) + L"\\" + kSampleTitle; }

  // The sample exactly as examples/wizard holds it.
  ::testing::AssertionResult BuildSample() {
    builder::BuildOptions options;
    std::string sample = QVX_WIZARD_SAMPLE;
    std::replace(sample.begin(), sample.end(), '/', '\\');
    options.sourcePath = Utf8ToText(sample);
    options.enginePath = Utf8ToText(ToUtf8(EnginePath()));
    options.outputFolder = Utf8ToText(ToUtf8(built.Path()));
    options.setupName = u"wizard";
    options.archiveLibraryPath = Utf8ToText(ToUtf8(QVX_E2E_ARCHIVE_LIBRARY_PATH));
    builder::SystemRandomSource random;
    const builder::BuildReport report = builder::BuildSetup(options, random);
    if (report.succeeded) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure() << "the build failed:";
    for (const Text& message : report.messages) failure << "\n  " << TextToUtf8(message);
    return failure;
  }

  test_support::TemporaryFolder built{L"qvx-wizard-sample"};
};

// The page that comes up on the uninstall command without the silent
// switch, driven to the removal.
void RemoveThroughTheMaintenancePage(test_support::ChildProcess& process) {
  HWND maintenance = WaitForPage(process, L"Maintenance");
  ASSERT_NE(maintenance, nullptr);
  // The programs list asked for a removal: Remove is chosen already.
  for (const auto& [option, chosen] :
       std::vector<std::pair<std::wstring, bool>>{{L"Modify", false}, {L"Repair", false}, {L"Remove", true}}) {
    HWND radio = ChildWithText(maintenance, option);
    ASSERT_NE(radio, nullptr) << ToUtf8(option);
    EXPECT_EQ(SendMessageW(radio, BM_GETCHECK, 0, 0) == BST_CHECKED, chosen) << ToUtf8(option);
    EXPECT_TRUE(IsWindowEnabled(radio)) << ToUtf8(option);
  }
  Shoot(maintenance, L"remove-1-maintenance");
  ASSERT_TRUE(test_support::PressButton(maintenance, L"Next >"));
  // The removal of the sample's three files takes a moment: its page is
  // kept in a screenshot when the test sees it in time; what the removal
  // left is checked after the run.
  if (HWND progress = WaitForPage(process, L"Removing", 0ms, 0ms)) {
    test_support::SaveScreenshot(progress,
                                 test_support::ScreenshotFolder(L"wizard-maintenance") + L"\\remove-2-progress.bmp");
  }
}

TEST_P(WizardSampleMaintenanceE2e, TheUninstallCommandRemovesTheSampleLeavingNothing) {
  const bool silent = GetParam();
  const std::wstring cacheRoot = SystemFolder(CSIDL_COMMON_APPDATA) + L"\\";
  test_support::SnapshotScope scope;
  for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    scope.AddRegistryTree(root, UninstallEntry(L""), RegistryViews::Both);
    scope.AddRegistryTree(root, L"SOFTWARE\\Tellamor", RegistryViews::Both);
  }
  scope.AddFolderTree(ProductFolder());
  scope.AddFolderTree(SystemFolder(CSIDL_COMMON_APPDATA));
  const test_support::MachineSnapshot before = test_support::MachineSnapshot::Capture(scope);
  ASSERT_TRUE(BuildSample());

  const test_support::ProcessRun install =
      test_support::RunProcess(test_support::CommandLineOf(built / L"wizard.exe", {L"/s"}), built.Path());
  ASSERT_TRUE(install.finished);
  EXPECT_EQ(install.exitCode, 0u);
  EXPECT_TRUE(Exists(ProductFolder() + L"\\program.txt"));
  EXPECT_TRUE(Exists(ProductFolder() + L"\\Samples\\sample.txt"));
  const std::wstring cache =
      test_support::ReadRegistryString(HKEY_LOCAL_MACHINE, IdentEntry(), L"", kEngineView).value_or(L"");
  ASSERT_TRUE(cache.starts_with(cacheRoot)) << ToUtf8(cache);
  ASSERT_TRUE(Exists(cache + L"wizard.exe"));

  // What the programs list runs: the cached setup, which cannot delete
  // itself and so moves its folder aside for the next restart.
  const std::wstring command =
      test_support::ReadRegistryString(HKEY_LOCAL_MACHINE, UninstallEntry(kSampleTitle), L"UninstallString", kEngineView)
          .value_or(L"");
  EXPECT_EQ(command, L"\"" + cache + L"wizard.exe\" REMOVE=TRUE MODIFY=FALSE");
  std::wstring aside;
  for (int number = 0; aside.empty(); ++number) {
    if (!Exists(cacheRoot + L"~" + std::to_wstring(number))) aside = cacheRoot + L"~" + std::to_wstring(number);
  }
  const test_support::SavedRegistryValue pending(HKEY_LOCAL_MACHINE, kSessionManager, 0,
                                                 L"PendingFileRenameOperations");
  test_support::ChildProcess remove(silent ? command + L" /s" : command, built.Path());
  ASSERT_TRUE(remove.Started());
  if (!silent) RemoveThroughTheMaintenancePage(remove);
  const std::optional<DWORD> exitCode = WaitForExit(remove);
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_EQ(*exitCode, 0u);

  EXPECT_FALSE(Exists(ProductFolder()));
  EXPECT_FALSE(test_support::RegistryKeyExists(HKEY_LOCAL_MACHINE, UninstallEntry(kSampleTitle), kEngineView));
  EXPECT_FALSE(Exists(cache));
  const auto scheduled = test_support::ReadRegistryValue(HKEY_LOCAL_MACHINE, kSessionManager,
                                                         L"PendingFileRenameOperations");
  ASSERT_TRUE(scheduled.has_value());
  const std::wstring operations(reinterpret_cast<const wchar_t*>(scheduled->data.data()),
                                scheduled->data.size() / sizeof(wchar_t));
  EXPECT_NE(operations.find(aside + L"\\wizard.exe"), std::wstring::npos);
  EXPECT_NE(operations.find(aside + std::wstring(1, L'\0')), std::wstring::npos);
  std::filesystem::remove_all(aside);
  EXPECT_TRUE(test_support::SameMachineState(before, test_support::MachineSnapshot::Capture(scope)));
}

INSTANTIATE_TEST_SUITE_P(BothWays, WizardSampleMaintenanceE2e, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Silently" : "ThroughTheMaintenancePage";
                         });

}  // namespace
}  // namespace quorvex::e2e

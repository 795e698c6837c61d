// A restart of the machine, end to end in the test prefix: a setup made by
// the builder installs a file that another program holds open, learns that
// the change needs a restart (REBOOT, REBOOTCOMPUTER), and ends with "Reboot
// and Resume". The test then restarts the prefix with the system's own start
// program (wineboot -r) as a child process: the file is replaced from the
// restart's pending operations, the resume entry starts the setup again, the
// resumed run sees the state the first run left, and no resume entry is
// left behind. A run rolled back withdraws its replacement, so the old
// file outlives the restart.
//
// The first run's own request to restart is refused through the recorder
// plug-in: under Wine that call starts wineboot to end the session, which
// ends every program with a window in the prefix (the harness's and other
// tests' among them) and carries out the restart's steps while the test
// runs on. The test performs the restart itself instead.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/script_text.h"
#include "tests/e2e/setup_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/registry_test_key.h"
#include "tests/support/saved_registry_value.h"

namespace quorvex::e2e {
namespace {

using Records = std::vector<std::string>;

constexpr char kProductCode[] = "{7E5A12C4-3B1D-4F60-8A2E-5D0C1B2A3F49}";
constexpr wchar_t kResumeName[] = L"7E5A12C4";
constexpr wchar_t kRunOnce[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingRenames[] = L"PendingFileRenameOperations";
constexpr wchar_t kStateKey[] = L"Software\\QuorvexE2E\\Restart";

std::string ReadText(const std::wstring& path) {
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string text(4096, '\0');
  DWORD read = 0;
  ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
  CloseHandle(file);
  text.resize(read);
  return text;
}

// The pending operations as (from, to) pairs, the prefixes "\??\" and the
// replace mark "!" as the system wrote them.
std::vector<std::pair<std::wstring, std::wstring>> PendingRenames() {
  std::vector<std::pair<std::wstring, std::wstring>> pairs;
  const auto value = test_support::ReadRegistryValue(HKEY_LOCAL_MACHINE, kSessionManager, kPendingRenames);
  if (!value || value->type != REG_MULTI_SZ) return pairs;
  const std::wstring text(reinterpret_cast<const wchar_t*>(value->data.data()), value->data.size() / sizeof(wchar_t));
  std::vector<std::wstring> strings;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find(L'\0', start);
    strings.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  // A list ends with an empty string; every other empty string is the
  // "to" of a deletion.
  for (size_t i = 0; i + 1 < strings.size(); i += 2) {
    if (strings[i].empty()) break;
    pairs.emplace_back(strings[i], strings[i + 1]);
  }
  return pairs;
}

class RestartE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    Clean();
    ASSERT_TRUE(CreateDirectoryW(app.c_str(), nullptr));
    const HANDLE file = CreateFileW(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "old", 3, &written, nullptr);
    CloseHandle(file);
  }
  void TearDown() override { Clean(); }

  void Clean() {
    test_support::RemoveRegistryTree(HKEY_CURRENT_USER, kStateKey);
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
      HKEY key = nullptr;
      if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunOnce, 0, KEY_SET_VALUE | view, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, kResumeName);
        RegCloseKey(key);
      }
    }
  }

  // First run: installs the held file through the native engine with a
  // value that remembers the installation, then restarts with a resume
  // entry. The resumed run
  // finds what the first one remembered.
  SetupSource Source() const {
    return {.script = "Read Registry(PHASE, 1, " + Quoted(std::wstring(kStateKey)) +
                      ", Phase)\n"
                      "If(PHASE, 0, installed)\n"
                      "  Record(@resumed PHASE CMDLINE, rec.dll)\n"
                      "  Terminate with Exit Code(0)\n"
                      "End\n"
                      "Set Variable(ALLUSERS, TRUE)\n"
                      "Set Variable(NATIVE_ENGINE, TRUE)\n"
                      "Set Variable(DELAYUNTIL_APPLYCHANGES, TRUE)\n"
                      "Set Variable(NATIVE_OVERWRITE, ALWAYS)\n"
                      "Set Variable(NATIVE_OVERWRITE_OLDER, TRUE)\n"
                      "Set Variable(NATIVE_LOGGING, " +
                      Quoted(setup.PathOf(L"log") + L"\\product") +
                      ")\n"
                      "Set Variable(APP, " +
                      Quoted(app) +
                      ")\n"
                      "Install Files(*, , $APP$, FALSE) {\n  from payload\n  file held.txt\n}\n"
                      "Write Registry(0, 1, " +
                      Quoted(std::wstring(kStateKey)) +
                      ", Phase, installed, TRUE, FALSE)\n"
                      "Apply Changes(Progress, RESULT, TRUE, FALSE)\n"
                      "Record(RESULT REBOOTCOMPUTER, rec.dll)\n"
                      "Record(@refuse-restart, rec.dll)\n"
                      "Reboot and Resume\n"
                      "Record(@after-restart, rec.dll)\n",
            .productCode = kProductCode,
            .files = {{"payload\\held.txt", "new"}}};
  }

  // The held file, then a file whose folder cannot be made (it would lie
  // under the held file): the run aborts and is rolled back.
  SetupSource FailingSource() const {
    return {.script = "Set Variable(NATIVE_ENGINE, TRUE)\n"
                      "Set Variable(DELAYUNTIL_APPLYCHANGES, TRUE)\n"
                      "Set Variable(NATIVE_OVERWRITE, ALWAYS)\n"
                      "Set Variable(NATIVE_OVERWRITE_OLDER, TRUE)\n"
                      "Set Variable(NATIVE_ERROR, ABORT)\n"
                      "Set Variable(NATIVE_LOGGING, " +
                      Quoted(setup.PathOf(L"log") + L"\\product") +
                      ")\n"
                      "Set Variable(APP, " +
                      Quoted(app) +
                      ")\n"
                      "Install Files(*, , $APP$, FALSE) {\n  from payload\n  file held.txt\n}\n"
                      "Install Files(*, , $APP$\\held.txt\\below, FALSE) {\n  from payload\n  file other.txt\n}\n"
                      "Apply Changes(Progress, RESULT, TRUE, FALSE)\n"
                      "Record(RESULT REBOOTCOMPUTER, rec.dll)\n",
            .files = {{"payload\\held.txt", "new"}, {"payload\\other.txt", "other"}}};
  }

  // The replacements of the held file waiting for the next restart: their
  // copies, without the "\\??\\" prefix.
  std::vector<std::wstring> ScheduledCopiesOfHeld() const {
    std::vector<std::wstring> copies;
    for (const auto& [from, to] : PendingRenames()) {
      if (to == L"!\\??\\" + held) copies.push_back(from.substr(4));
    }
    return copies;
  }

  // The prefix's pending operations, put back as they were afterwards.
  const test_support::SavedRegistryValue pending_{HKEY_LOCAL_MACHINE, kSessionManager, 0, kPendingRenames};
  SetupFolder setup;
  std::wstring app = setup.PathOf(L"app");
  std::wstring held = app + L"\\held.txt";
};

TEST_F(RestartE2e, AFileInUseIsReplacedAndTheSetupResumesWhenThePrefixRestarts) {
  ASSERT_TRUE(setup.Build(Source()));

  SetupRun first;
  {
    // Another program reads the target and shares neither writing nor deletion.
    const HANDLE reader =
        CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    first = setup.Run({L"/s"});
    CloseHandle(reader);
  }
  EXPECT_TRUE(first.finished);
  EXPECT_EQ(first.records, (Records{"RESULT=REBOOT", "REBOOTCOMPUTER=TRUE", "@refuse-restart"})) << "the run ends at the restart";
  EXPECT_EQ(ReadText(held), "old");

  // What the restart will do: replace the target from a copy, and start the
  // setup again, quoted, with the same command-line tail.
  const std::vector<std::wstring> copies = ScheduledCopiesOfHeld();
  ASSERT_EQ(copies.size(), 1u) << "one replacement of the held file is pending";
  EXPECT_EQ(ReadText(copies[0]), "new");
  EXPECT_EQ(test_support::ReadRegistryString(HKEY_LOCAL_MACHINE, kRunOnce, kResumeName, KEY_WOW64_32KEY),
            L"\"" + setup.SetupPath() + L"\" /s");

  // The resumed run must find the state, or it would install and restart
  // again, this time for real.
  ASSERT_EQ(test_support::ReadRegistryString(HKEY_CURRENT_USER, kStateKey, L"Phase"), L"installed");

  // The restart: wineboot carries out the pending operations, then runs
  // the machine's RunOnce entries and waits for them.
  const test_support::ProcessRun restart = test_support::RunProcess(L"wineboot.exe -r", L"");
  ASSERT_TRUE(restart.finished);
  EXPECT_EQ(restart.exitCode, 0u);

  EXPECT_EQ(ReadText(held), "new");
  EXPECT_EQ(GetFileAttributesW(copies[0].c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(ScheduledCopiesOfHeld().empty());
  EXPECT_EQ(setup.Records(), (Records{"RESULT=REBOOT", "REBOOTCOMPUTER=TRUE", "@refuse-restart", "@resumed", "PHASE=installed",
                                      "CMDLINE=/s"}));
  for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    EXPECT_EQ(test_support::ReadRegistryString(HKEY_LOCAL_MACHINE, kRunOnce, kResumeName, view), std::nullopt);
  }
  // The engine cache folder that held the copy is left empty.
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(copies[0]).parent_path(), ignored);
}

TEST_F(RestartE2e, ARollbackWithdrawsTheReplacementOfAFileInUseAndTheOldFileOutlivesTheRestart) {
  ASSERT_TRUE(setup.Build(FailingSource()));
  const HANDLE reader =
      CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const SetupRun run = setup.Run({L"/s"});
  CloseHandle(reader);
  EXPECT_EQ(run.records, (Records{"RESULT=CANCEL", "REBOOTCOMPUTER=FALSE"}));
  EXPECT_TRUE(ScheduledCopiesOfHeld().empty()) << "the rolled-back file would still be replaced at restart";

  const test_support::ProcessRun restart = test_support::RunProcess(L"wineboot.exe -r", L"");
  ASSERT_TRUE(restart.finished);
  EXPECT_EQ(ReadText(held), "old");
}

}  // namespace
}  // namespace quorvex::e2e

// The script runner on the Windows host with the engine's own command
// table: the predefined variables come from the machine, plug-in lines run
// from the data folder, resume values are cleaned up, the single-instance
// marker lives exactly as long as the run, and the execution log is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../runner/runner_test_support.h"
#include "bootstrap/command_table.h"
#include "engine/runner.h"
#include "engine/variables.h"
#include "engine/windows/clock_windows.h"
#include "engine/windows/resume_entries.h"
#include "engine_windows_test_support.h"

namespace quorvex::testing {
namespace {

// Same key as in the system-values tests; here its values feed USERNAME and USERCOMPANY.
constexpr wchar_t kVersionKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
// MakeScript's product code starts with {12345678-.
constexpr wchar_t kResumeValue[] = L"12345678";
// Revision code whose text names the marker file that MarkerPath expects under the fixture's temp
// folder.
constexpr TextView kRevision = u"{99999999-8888-7777-6666-555555555555}";

// Builds a script image whose build settings turn SINGLEINSTANCE on and which declares "Sample
// Path" as a plug-in command; only lines of that command get "tools\" as their source folder.
ScriptImage SingleInstanceImage(std::vector<Line> lines) {
  CompiledScript script = MakeScript(lines);
  script.buildSettingPairs = {u"SINGLEINSTANCE", u"TRUE"};
  script.pluginCommands = {u"Sample Path"};
  for (CompiledScriptLine& line : script.lines) {
    if (line.command == u"Sample Path") line.sourceFolder = u"tools\\";
  }
  return MakeImage(script);
}

// Reads a file as little-endian UTF-16: each pair of bytes becomes one unit, low byte first, so
// bytes 0x41 0x00 give unit 0x0041; a lone last byte is dropped, any byte-order mark is kept as
// the first unit, and a missing file gives empty text.
std::u16string ReadUtf16File(const std::wstring& path) {
  std::ifstream stream(std::filesystem::path(path), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  return text;
}

class WindowsRunner : public ::testing::Test {
 protected:
  // Clears the variables and resets the command-line lists, so nothing from an earlier test
  // reaches this one.
  void SetUp() override {
    ClearAll();
    CommandLineLists() = TCommandLineLists{};
  }
  void TearDown() override { ClearAll(); }

  std::wstring MarkerPath() const { return (folder_ / L"temp\\") + WideCopy(kRevision) + L".qvx"; }

  TemporaryFolder folder_{L"qvx-windows-runner"};
  EngineState engine_;
};

TEST_F(WindowsRunner, PredefinedVariablesComeFromTheMachine) {
  const RegistryValueOverride owner(HKEY_LOCAL_MACHINE, kVersionKey, KEY_WOW64_64KEY, L"RegisteredOwner",
                                    std::wstring(L"Grace Hopper"));
  const RegistryValueOverride organisation(HKEY_LOCAL_MACHINE, kVersionKey, KEY_WOW64_64KEY,
                                           L"RegisteredOrganization", std::wstring(L"Navy Labs"));
  // Resume values are planted in the user's RunOnce key and in the machine's 32-bit Run key, under
  // the name taken from the product code; a completed run must delete both.
  const RegistryValueOverride resumeUser(HKEY_CURRENT_USER, kRunOnceKeyPath, 0, kResumeValue,
                                         std::wstring(L"C:\\Setup\\setup.exe"));
  const RegistryValueOverride resumeMachine(HKEY_LOCAL_MACHINE, kRunKeyPath, KEY_WOW64_32KEY, kResumeValue,
                                            std::wstring(L"C:\\Setup\\setup.exe"));
  // The plug-in library goes to data\tools, matching the "tools\" source folder that
  // SingleInstanceImage gives the plug-in lines.
  std::filesystem::create_directories(folder_ / L"data\\tools");
  std::filesystem::copy_file(BesideTests(L"quorvex_sample_plugin.dll"),
                             (folder_ / L"data\\tools\\quorvex_sample_plugin.dll"));
  SystemValues startup = StartupIn(folder_);
  startup.silent = true;
  startup.logPath = FromWide(folder_ / L"run.log");
  const ScriptImage image = SingleInstanceImage({
      Line(u"Set Variable", {u"TARGETDIR", u"C:\\Apps\\Demo\\"}),
      Line(u"Set Variable", {u"OWNER_LINE", u"$USERNAME$ / $USERCOMPANY$"}),
      Line(u"Sample Path", {u"readme.txt", u"quorvex_sample_plugin.dll"}),
      Line(u"Set Variable", {u"SEEN_DATE", u"$DATE$"}),
  });

  // The date is taken before and after the run, so a run that crosses midnight still matches one
  // of them.
  const Text dateBefore = FormatUserShortDate(LocalClock());
  RunOutcome outcome;
  {
    // The host lives only inside this block, so it has been destroyed before the marker and
    // registry checks below.
    WindowsRunnerHost host(startup, engine_);
    ScriptRunner runner(image, StandardCommandTable(), host, engine_);
    // The run is given a package path inside the support folder.
    outcome = runner.Run(startup.supportFolder + u"setup.msi");
  }
  const Text dateAfter = FormatUserShortDate(LocalClock());

  EXPECT_EQ(outcome.end, RunEnd::Completed);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(GetVariable(u"USERNAME"), u"Grace Hopper");
  EXPECT_EQ(GetVariable(u"USERCOMPANY"), u"Navy Labs");
  EXPECT_EQ(GetVariable(u"OWNER_LINE"), u"Grace Hopper / Navy Labs");
  EXPECT_EQ(GetVariable(u"ALLUSERS"), u"TRUE");
  const Text glass = GetVariable(u"GLASS");
  // GLASS depends on the machine, so only its two allowed values are checked.
  EXPECT_TRUE(glass == u"TRUE" || glass == u"FALSE") << TextToUtf8(glass);
  const Text seenDate = GetVariable(u"SEEN_DATE");
  EXPECT_FALSE(seenDate.empty());
  EXPECT_TRUE(seenDate == dateBefore || seenDate == dateAfter) << TextToUtf8(seenDate);
  EXPECT_FALSE(GetVariable(u"TIME").empty());
  EXPECT_EQ(GetVariable(u"EXEDIR"), startup.executableFolder);
  EXPECT_EQ(GetVariable(u"TEMPDIR"), startup.temporaryFolder);
  EXPECT_EQ(GetVariable(u"SUPPORTDIR"), startup.supportFolder);
  EXPECT_EQ(GetVariable(u"SILENT"), u"TRUE");
  EXPECT_EQ(GetVariable(u"SAMPLE_PATH"), u"C:\\Apps\\Demo\\readme.txt");

  // Both planted resume values must be gone after the completed run.
  EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, kRunOnceKeyPath, kResumeValue));
  EXPECT_FALSE(RegistryValueExists(HKEY_LOCAL_MACHINE, kRunKeyPath, kResumeValue, KEY_WOW64_32KEY));
  EXPECT_FALSE(FileExists(MarkerPath()));

  // The log is read as UTF-16, and each expected line is looked for anywhere in it, including its
  // four-space indent and CRLF ending.
  const std::u16string log = ReadUtf16File(folder_ / L"run.log");
  for (const char16_t* line : {u"    <Variables>\r\n", u"    <zarp>\r\n", u"    </zarp>\r\n", u"    </ExitScript>\r\n"}) {
    EXPECT_NE(log.find(line), std::u16string::npos) << TextToUtf8(line);
  }
}

// A host in this process already holds the marker, so a second run of the same revision must end
// as SingleInstanceRefused with exit code 0 before any script line runs.
TEST_F(WindowsRunner, SecondRunOfTheRevisionEndsQuietly) {
  SystemValues startup = StartupIn(folder_);
  startup.silent = true;
  WindowsRunnerHost running(startup, engine_);
  // Published before AcquireSingleInstance so that the marker is named after this revision, the
  // path that MarkerPath checks.
  SetVariable(u"REVISIONCODE", kRevision, u"Bootstrap");
  ASSERT_TRUE(running.AcquireSingleInstance());

  const ScriptImage image = SingleInstanceImage({Line(u"Set Variable", {u"REACHED", u"TRUE"})});
  {
    // The second run gets its own engine state and host, as a separate run would.
    EngineState engine;
    WindowsRunnerHost host(startup, engine);
    ScriptRunner runner(image, StandardCommandTable(), host, engine);
    const RunOutcome outcome = runner.Run(startup.supportFolder + u"setup.msi");
    EXPECT_EQ(outcome.end, RunEnd::SingleInstanceRefused);
    EXPECT_EQ(outcome.exitCode, 0);
  }
  // REACHED is unset, so the script's only line never ran.
  EXPECT_FALSE(VariableExists(u"REACHED"));
  // The refused run leaves the holder's marker in place; only the holder's ExitScript removes it.
  EXPECT_TRUE(FileExists(MarkerPath()));
  running.ExitScript(true);
  EXPECT_FALSE(FileExists(MarkerPath()));
}

}  // namespace
}  // namespace quorvex::testing

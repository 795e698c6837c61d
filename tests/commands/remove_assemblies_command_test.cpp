// "Remove Assemblies" against real installer databases made here, with the
// assembly-cache tools the engine carries written out and run. The test
// prefix has no assembly cache (no runtime), so every tool fails and the
// command goes on; the execution log shows each tool run with its
// arguments and exit code. The tool itself is run directly too.
#include "commands/remove_assemblies_command.h"

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "machine_command_test.h"
#include "commands/windows_command_system.h"
#include "execution_log_capture.h"
#include "platform/wide_text.h"
#include "tests/support/installer_database.h"
#include "windows_test_support.h"

namespace quorvex::testing {
namespace {

// These are the files the command writes into the support folder before running its carried tools.
// Each must exist exactly when a case expects the tools to run.
const wchar_t* const kToolFiles[] = {L"mgacy.exe", L"mgacy.exe.config", L"gacutlrc.dll", L"mgac.exe",
                                     L"mgac.exe.config"};

using test_support::AssemblyRows;
using test_support::AssemblyTableStatements;

// Lists are appended in order, so the table-creating statements come before the rows that use
// them.
std::vector<std::wstring> Joined(std::initializer_list<std::vector<std::wstring>> parts) {
  std::vector<std::wstring> statements;
  for (const auto& part : parts) statements.insert(statements.end(), part.begin(), part.end());
  return statements;
}

// The folder is shared by all cases and holds the database and the log.
class RemoveAssemblies : public MachineCommandTest {
 protected:
  TemporaryFolder folder{L"QuorvexRemoveAssemblies"};
};

TEST_F(RemoveAssemblies, TriesEveryToolForEachAssemblyAndLogsWhatHappened) {
  const std::vector<std::wstring> withTwoAssemblies =
      Joined({AssemblyTableStatements(), AssemblyRows(L"CompA", L"Alpha.Core", L"1.0.0.0"),
              AssemblyRows(L"CompB", L"Beta Lib", L"2.5.0.1")});
  // CompB's version is empty, which produces the "2 names and 1 versions" mismatch, so no tool
  // runs.
  const std::vector<std::wstring> unequal = Joined(
      {AssemblyTableStatements(), AssemblyRows(L"CompA", L"Alpha.Core", L"1.0.0.0"), AssemblyRows(L"CompB", L"Beta Lib", L"")});
  // The database holds only a Property table, so the assembly tables are missing.
  const std::vector<std::wstring> withoutTables = {
      L"CREATE TABLE `Property` (`Property` CHAR(72) NOT NULL, `Value` CHAR(0) NOT NULL PRIMARY KEY `Property`)"};

  struct Case {
    const char* why;
    std::optional<std::vector<std::wstring>> database;  // nothing: the setup carries none
    // Each entry must appear somewhere in the log after "<Trace>Remove Assemblies: ". Order is not
    // checked, and entries that end mid-phrase match only a prefix.
    std::vector<Text> logged;
    // True when the carried tool files must be present in the support folder after the run.
    bool toolsRun;
    // When true, SUPPORTDIR points at a subfolder that does not exist, so the carried tools cannot
    // be written.
    bool supportFolderMissing = false;
  };
  // For each assembly the tools are tried in the order mgacy.exe, mgac.exe, then the system's
  // gacutil.exe. Both carried tools exit with 2, and gacutil.exe, which is not started, is logged
  // with -1.
  const Case cases[] = {
      {"two assemblies, no assembly cache",
       withTwoAssemblies,
       {u"mgacy.exe /u Alpha.Core,Version=1.0.0.0: exit code 2",
        u"mgac.exe /u Alpha.Core,Version=1.0.0.0: exit code 2",
        u"gacutil.exe /u Alpha.Core,Version=1.0.0.0: exit code -1 (not started",
        u"Alpha.Core,Version=1.0.0.0: not removed, no assembly-cache tool succeeded",
        u"mgacy.exe /u Beta Lib,Version=2.5.0.1: exit code 2",
        u"mgac.exe /u Beta Lib,Version=2.5.0.1: exit code 2",
        u"gacutil.exe /u Beta Lib,Version=2.5.0.1: exit code -1 (not started",
        u"Beta Lib,Version=2.5.0.1: not removed"},
       true},
      {"a component with a name and no version",
       unequal,
       {u"the installer database lists 2 assembly names and 1 versions (component CompB does not have one of each): "
        u"no assembly is removed"},
       false},
      {"a database without the assembly tables",
       withoutTables,
       {u"the installer database " + folder.PathText() + u"setup.msi has no MsiAssembly table: no assembly is removed"},
       false},
      {"no database", std::nullopt, {u"the setup carries no installer database ("}, false},
      // The carried tools cannot be written: the system's own is still tried.
      {"no support folder to write the tools into",
       withTwoAssemblies,
       {u"cannot create ", u"gacutil.exe /u Alpha.Core,Version=1.0.0.0: exit code -1",
        u"Alpha.Core,Version=1.0.0.0: not removed", u"gacutil.exe /u Beta Lib,Version=2.5.0.1: exit code -1"},
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A fresh support folder per case keeps files from an earlier case from satisfying the
    // presence check.
    const TemporaryFolder support{L"QuorvexRemoveAssembliesSupport"};
    const std::wstring database = folder / L"setup.msi";
    // This removes the previous case's database, which the "no database" case relies on. If no
    // file exists, the call simply fails.
    DeleteFileW(database.c_str());
    if (c.database.has_value()) {
      ASSERT_TRUE(test_support::CreateInstallerDatabase(database, *c.database));
    }
    Set(u"MSIFILE", FromWide(database));
    Set(u"SUPPORTDIR", c.supportFolderMissing ? support.PathText() + u"missing\\" : support.PathText());
    // Capture starts after the variables are set and before the run, writing to trace.log in the
    // shared folder.
    const ExecutionLogCapture log(folder.PathText() + u"trace.log");

    Run(RunRemoveAssemblies, u"Remove Assemblies", {});

    const Text contents = log.Contents();
    for (const Text& line : c.logged) {
      EXPECT_NE(contents.find(u"<Trace>Remove Assemblies: " + line), Text::npos)
          << TextToUtf8(line) << "\nlog:\n" << TextToUtf8(contents);
    }
    // Each tool's files are written once, and only when a tool runs.
    for (const wchar_t* file : kToolFiles) {
      // The tool files exist if and only if toolsRun is true.
      EXPECT_EQ(GetFileAttributesW((support / file).c_str()) != INVALID_FILE_ATTRIBUTES, c.toolsRun)
          << TextToUtf8(FromWide(file));
    }
    // Every tool failure is only logged, so the command never sets ABORTEDONERROR.
    EXPECT_EQ(Get(u"ABORTEDONERROR"), u"FALSE");
  }
}

struct ToolRun {
  DWORD exitCode = 0;
  std::string output;
};

// Runs program with arguments, its output into a file, waiting at most a
// minute.
ToolRun RunProgram(const std::wstring& program, const std::wstring& arguments, const std::wstring& outputFile) {
  // The handle is inheritable, and bInheritHandles is TRUE below, so the child can write its
  // stdout and stderr into the file.
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  const HANDLE output = CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(output, INVALID_HANDLE_VALUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process{};
  // The program path is quoted in case it contains spaces. commandLine.data() is used because
  // CreateProcessW requires a writable buffer.
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  ToolRun run;
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                     &process)) {
    // 60000 ms is the one-minute limit. The exit code is read only after the wait returns.
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    ADD_FAILURE() << "cannot start the tool: " << GetLastError();
  }
  // Our handle is closed first, then the whole file is read in binary so the tool's output bytes
  // are compared unchanged.
  CloseHandle(output);
  std::ifstream in{std::filesystem::path(outputFile), std::ios::binary};
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

// One executable is copied under two names, each with its own configuration file, next to the
// shared message library. The copy in "alone" has neither a configuration file nor the library.
TEST_F(RemoveAssemblies, TheToolSaysWhyItFailedAndEndsWithItsCode) {
  // The two tools as the command writes them, and one on its own.
  const std::wstring sources = ASSEMBLY_TOOL_SOURCES;
  std::filesystem::copy_file(ASSEMBLY_TOOL, folder / L"mgacy.exe");
  std::filesystem::copy_file(sources + L"mgacy.exe.config", folder / L"mgacy.exe.config");
  std::filesystem::copy_file(ASSEMBLY_TOOL, folder / L"mgac.exe");
  std::filesystem::copy_file(sources + L"mgac.exe.config", folder / L"mgac.exe.config");
  std::filesystem::copy_file(ASSEMBLY_TOOL_MESSAGES, folder / L"gacutlrc.dll");
  std::filesystem::create_directories(folder / L"alone");
  std::filesystem::copy_file(ASSEMBLY_TOOL, folder / L"alone\\mgacy.exe");

  struct Case {
    std::wstring program;
    std::wstring arguments;
    DWORD exitCode;
    std::string output;
  };
  // Exit code 2 means there is no assembly cache, and 1 means a usage error. Each expected output
  // is a substring that stops before the hex code. Judging by the expected text, mgacy's
  // configuration selects v4.0.30319 and mgac's selects v2.0.50727.
  const Case cases[] = {
      {L"mgacy.exe", L"/u Alpha.Core,Version=1.0.0.0", 2,
       "There is no assembly cache: the runtime or its assembly cache interface is missing: "
       "Alpha.Core,Version=1.0.0.0 (v4.0.30319, 0x"},
      {L"mgac.exe", L"/u Beta Lib,Version=2.5.0.1", 2, ": Beta Lib,Version=2.5.0.1 (v2.0.50727, 0x"},
      {L"mgacy.exe", L"", 1, "Usage: /u <assembly name>"},
      {L"mgacy.exe", L"/uninstall Alpha", 1, "Usage: "},
      // Without its message library and configuration file the line still
      // names the outcome, and the newest runtime is asked.
      {L"alone\\mgacy.exe", L"/u Alpha.Core", 2, "message 2: Alpha.Core (newest runtime, 0x"},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(FromWide(c.program + L" " + c.arguments)));
    // The counter gives each run its own output file.
    const std::wstring outputFile = folder / (L"output" + std::to_wstring(++run) + L".txt");
    const ToolRun tool = RunProgram(folder / c.program, c.arguments, outputFile);
    EXPECT_EQ(tool.exitCode, c.exitCode);
    EXPECT_NE(tool.output.find(c.output), std::string::npos) << tool.output;
  }
}

}  // namespace
}  // namespace quorvex::testing

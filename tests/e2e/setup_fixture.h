// Builds a real setup from script source text with the setup builder (the
// engine qvxstub.exe with the compiled script appended, its resource
// archive, data folder and qvx.lib) in a fresh temporary folder, and runs it
// as a child process. Scripts show what they see through the recorder
// plug-in (recorder_plugin.cpp), which the fixture places in the data
// folder as "rec.dll": a line "Record(NAME @marker, rec.dll)" appends
// "NAME=<value>" and "@marker" to the recording.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temporary_folder.h"

namespace quorvex::e2e {

// The engine as the build made it, with qvx.lib beside it.
std::wstring EnginePath();

// A setup source: the fixed [setup] section (title "E2E Test", the plug-in
// command "Record", a resource folder with one file), then what is given.
struct SetupSource {
  std::string script = {};         // the lines of [script]
  std::string setupKeys = {};      // further lines of [setup]
  std::string otherSections = {};  // whole sections before [script], e.g. "[settings]\n..."
  // The product's identity, when not the fixed one.
  std::string productCode = {};
  std::string title = {};
  // Further source files (include scripts): path relative to the main
  // script's folder, with "\\", and contents.
  std::vector<std::pair<std::string, std::string>> files = {};
};

inline constexpr char kSetupTitle[] = "E2E Test";

// The text of setup.qvs for the source.
std::string SourceText(const SetupSource& source);

// The 1-based line of setup.qvs that holds line scriptLine (1-based) of the
// [script] section, as the engine names it in its runtime-error message.
int SourceLineOfScriptLine(const SetupSource& source, int scriptLine);

struct SetupRun {
  bool started = false;
  bool finished = false;  // false: it hung and was killed
  DWORD exitCode = 0;
  std::vector<std::string> records;  // the recorder's lines, in order
};

// The texts of the execution log file as they are on disk.
struct ExecutionLogFile {
  bool exists = false;
  bool startsWithByteOrderMark = false;
  bool wholeUtf16Units = false;  // an even number of bytes
  bool everyLineEndsWithCrLf = false;
  std::vector<std::string> lines;  // UTF-8, without their CR LF
};

ExecutionLogFile ReadExecutionLog(const std::wstring& path);

class SetupFolder {
 public:
  SetupFolder();

  // Writes the source and builds the setup; a failure carries the builder's
  // messages.
  ::testing::AssertionResult Build(const SetupSource& source);

  const std::wstring& Folder() const { return folder_.Path(); }
  std::wstring SetupPath() const;        // <folder>\out\e2e.exe
  std::wstring ResourceArchive() const;  // <folder>\out\e2e.res
  std::wstring OutputFolder() const;
  // A path in the folder, for logs and other files a run writes.
  std::wstring PathOf(std::wstring_view name) const { return folder_ / name; }

  // Runs the setup with the arguments, after clearing the recording; a run
  // that outlives the bound is killed.
  SetupRun Run(const std::vector<std::wstring>& arguments,
               std::chrono::milliseconds bound = test_support::kProcessBound);
  // The same with a command line written out in full (program included).
  SetupRun RunCommandLine(const std::wstring& commandLine,
                          std::chrono::milliseconds bound = test_support::kProcessBound);
  // Starts it for a test that drives its windows.
  test_support::ChildProcess Start(const std::vector<std::wstring>& arguments);
  std::vector<std::string> Records() const;

 private:
  test_support::TemporaryFolder folder_;
};

// Builds the source and runs it silently ("/s") with the extra arguments.
SetupRun BuildAndRunSilently(SetupFolder& folder, const SetupSource& source,
                             std::vector<std::wstring> arguments = {});

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

}  // namespace quorvex::e2e

/*
 * Builds a real setup from a SetupSource and runs it as a child process. SourceText assembles the
 * setup.qvs text, and Build writes it under src along with one resource file and any include
 * files, runs the setup builder into out, and then copies the recorder plug-in to
 * out\data\rec.dll. Run, RunCommandLine and Start each delete out\data\recorded.txt first, so
 * Records, which splits that file into lines, reports only the current run. ReadExecutionLog reads
 * a log as little-endian UTF-16 bytes so tests can check its on-disk form.
 */
#include "tests/e2e/setup_fixture.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/text.h"
#include "platform/wide_text.h"
#include "qvxbuild/windows/setup_builder.h"

namespace quorvex::e2e {
namespace {

const std::wstring kEngine = QVX_E2E_ENGINE_PATH;
const std::wstring kArchiveLibrary = QVX_E2E_ARCHIVE_LIBRARY_PATH;
const std::wstring kRecorder = QVX_E2E_RECORDER_PATH;
constexpr wchar_t kSetupName[] = L"e2e";

// Each wchar_t unit becomes one Text element as it is, with no re-encoding.
Text ToText(std::wstring_view text) { return Text(text.begin(), text.end()); }

// A missing or unreadable file yields an empty string, which Records turns into no lines.
std::string ReadBytes(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The result is the stream state after the write, so it is false if either opening or writing
// failed; trunc drops any earlier contents.
bool WriteBytes(const std::wstring& path, std::string_view bytes) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

std::string SourceText(const SetupSource& source) {
  // Setups that give no product code all share this fixed one.
  const std::string productCode =
      source.productCode.empty() ? "{5A0E2E7E-57A1-4C3B-9D2E-0E2E0E2E0E2E}" : source.productCode;
  // The section order matters: setupKeys and otherSections each add one line even when empty, and
  // [script] always comes last.
  return "[setup]\nproduct code = " + productCode + "\ntitle = " +
         (source.title.empty() ? std::string(kSetupTitle) : source.title) +
         "\n"
         "plug-in command = Record\n"
         "resources = res\n" +
         source.setupKeys + "\n" + source.otherSections + "\n[script]\n" + source.script;
}

int SourceLineOfScriptLine(const SetupSource& source, int scriptLine) {
  const std::string text = SourceText(source);
  // The 9 is the length of "[script]\n". SourceText always writes that marker, so the search finds
  // it, and the first match is the one taken.
  const size_t scriptStart = text.find("[script]\n") + 9;
  return static_cast<int>(std::count(text.begin(), text.begin() + scriptStart, '\n')) + scriptLine;
}

std::wstring EnginePath() { return kEngine; }

std::string ToUtf8(std::wstring_view text) { return TextToUtf8(ToText(text)); }
std::wstring FromUtf8(std::string_view text) { return WideCopy(Utf8ToText(std::string(text))); }

SetupFolder::SetupFolder() : folder_(L"qvx-e2e") {}

std::wstring SetupFolder::OutputFolder() const { return folder_ / L"out"; }
std::wstring SetupFolder::SetupPath() const { return OutputFolder() + L"\\" + kSetupName + L".exe"; }
std::wstring SetupFolder::ResourceArchive() const { return OutputFolder() + L"\\" + kSetupName + L".res"; }

::testing::AssertionResult SetupFolder::Build(const SetupSource& source) {
  const std::wstring sourceFolder = folder_ / L"src";
  // The results are not checked: an existing folder is fine, and a folder that could not be made
  // shows up as a failed write below.
  CreateDirectoryW(sourceFolder.c_str(), nullptr);
  CreateDirectoryW((sourceFolder + L"\\res").c_str(), nullptr);
  // This file gives the "resources = res" folder its one file.
  if (!WriteBytes(sourceFolder + L"\\res\\readme.txt", "support file\r\n") ||
      !WriteBytes(sourceFolder + L"\\setup.qvs", SourceText(source))) {
    return ::testing::AssertionFailure() << "cannot write the setup source";
  }
  for (const auto& [path, contents] : source.files) {
    const std::wstring full = sourceFolder + L"\\" + FromUtf8(path);
    // Only the file's direct parent folder is created, so deeper folders must already exist or
    // come from an earlier entry.
    CreateDirectoryW(full.substr(0, full.find_last_of(L'\\')).c_str(), nullptr);
    if (!WriteBytes(full, contents)) return ::testing::AssertionFailure() << "cannot write " << path;
  }

  builder::BuildOptions options;
  options.sourcePath = ToText(sourceFolder + L"\\setup.qvs");
  options.enginePath = ToText(kEngine);
  options.outputFolder = ToText(OutputFolder());
  options.setupName = ToText(kSetupName);
  options.archiveLibraryPath = ToText(kArchiveLibrary);
  builder::SystemRandomSource random;
  const builder::BuildReport report = builder::BuildSetup(options, random);
  if (!report.succeeded) {
    ::testing::AssertionResult failure = ::testing::AssertionFailure() << "the build failed:";
    for (const Text& message : report.messages) failure << "\n  " << TextToUtf8(message);
    return failure;
  }
  // CopyFileW needs out\data to exist, so the copy follows a successful build; FALSE lets it
  // replace an earlier copy.
  const std::wstring recorder = OutputFolder() + L"\\data\\rec.dll";
  if (!CopyFileW(kRecorder.c_str(), recorder.c_str(), FALSE)) {
    return ::testing::AssertionFailure() << "cannot place the recorder plug-in: " << GetLastError();
  }
  return ::testing::AssertionSuccess();
}

SetupRun SetupFolder::Run(const std::vector<std::wstring>& arguments, std::chrono::milliseconds bound) {
  return RunCommandLine(test_support::CommandLineOf(SetupPath(), arguments), bound);
}

SetupRun SetupFolder::RunCommandLine(const std::wstring& commandLine, std::chrono::milliseconds bound) {
  // Without this deletion, records from an earlier run in the same folder would appear in this
  // run's records.
  DeleteFileW((OutputFolder() + L"\\data\\recorded.txt").c_str());
  const test_support::ProcessRun process = test_support::RunProcess(commandLine, OutputFolder(), bound);
  SetupRun run;
  run.started = process.started;
  run.finished = process.finished;
  run.exitCode = process.exitCode;
  // The recording is read only after RunProcess returns, whether the process ended or was killed.
  run.records = Records();
  return run;
}

test_support::ChildProcess SetupFolder::Start(const std::vector<std::wstring>& arguments) {
  DeleteFileW((OutputFolder() + L"\\data\\recorded.txt").c_str());
  return test_support::ChildProcess(test_support::CommandLineOf(SetupPath(), arguments), OutputFolder());
}

std::vector<std::string> SetupFolder::Records() const {
  std::vector<std::string> lines;
  const std::string bytes = ReadBytes(OutputFolder() + L"\\data\\recorded.txt");
  size_t start = 0;
  // Only lines ended by '\n' are returned, and any '\r' stays in them: "a\nb" gives {"a"}.
  for (size_t end = bytes.find('\n'); end != std::string::npos; end = bytes.find('\n', start)) {
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

SetupRun BuildAndRunSilently(SetupFolder& folder, const SetupSource& source, std::vector<std::wstring> arguments) {
  const ::testing::AssertionResult built = folder.Build(source);
  if (!built) {
    ADD_FAILURE() << built.message();
    // A failed build returns started and finished as false and adds a test failure.
    return SetupRun{};
  }
  // "/s" goes first, ahead of the caller's arguments.
  arguments.insert(arguments.begin(), L"/s");
  SetupRun run = folder.Run(arguments);
  EXPECT_TRUE(run.started) << "the setup did not start";
  EXPECT_TRUE(run.finished) << "the setup did not end and was killed";
  return run;
}

ExecutionLogFile ReadExecutionLog(const std::wstring& path) {
  ExecutionLogFile log;
  // A missing file leaves every flag false and no lines.
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return log;
  log.exists = true;
  const std::string bytes = ReadBytes(path);
  log.startsWithByteOrderMark = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
  log.wholeUtf16Units = bytes.size() % 2 == 0;
  std::u16string text;
  // Bytes pair up low byte first; an odd final byte is left out of the text.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  // For example, "a\r\nb" gives false here, while the loop and the final step still yield {"a",
  // "b"}.
  log.everyLineEndsWithCrLf = text.empty() || text.ends_with(u"\r\n");
  size_t start = 0;
  for (size_t end = text.find(u"\r\n"); end != std::u16string::npos; end = text.find(u"\r\n", start)) {
    const std::u16string line = text.substr(start, end - start);
    // A lone CR or LF inside a line means the lines are not CR LF separated.
    if (line.find_first_of(u"\r\n") != std::u16string::npos) log.everyLineEndsWithCrLf = false;
    log.lines.push_back(TextToUtf8(line));
    start = end + 2;
  }
  // A final line without CR LF is still returned.
  if (start < text.size()) log.lines.push_back(TextToUtf8(text.substr(start)));
  return log;
}

}  // namespace quorvex::e2e

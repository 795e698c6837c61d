// qvxbuild.exe run as its own process on a project on disk: the finished
// setup, its resource archive, data folder and archive library; faults
// reported by file and line without touching earlier outputs.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "archive/qvx_archive.h"
#include "bootstrap/setup_image.h"
#include "engine/script/script_image.h"
#include "engine/script/script_reader.h"
#include "qvxbuild/core/dialog_stream_writer.h"
#include "qvxbuild/core/dialog_text_parser.h"
#include "qvxbuild/core/dialog_text_printer.h"
#include "tests/support/temporary_folder.h"
#include "tests/tools/qvxbuild/builder_test_support.h"

namespace quorvex::builder {
namespace {

// Both paths come from macros set at build time.
const std::wstring kBuilder = QVX_TEST_BUILDER_PATH;
const std::wstring kArchiveLibrary = QVX_TEST_ARCHIVE_LIBRARY_PATH;

// Reads the whole file as bytes; a missing file reads as empty.
std::string ReadAll(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes the bytes exactly as given, so CRLF line ends in the sample texts reach the builder
// unchanged.
void WriteAll(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary);
  out << bytes;
}

// True for a folder as well as a file.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Widens UTF-8 to UTF-16 units for use as a Windows wide string.
std::wstring W(const std::string& utf8) {
  const Text text = Utf8ToText(utf8);
  return std::wstring(text.begin(), text.end());
}

// Lists only the folder's own entries, files and subfolders, leaving out "." and "..". A missing
// folder gives an empty set.
std::set<std::wstring> NamesIn(const std::wstring& folder) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.insert(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

struct RunResult {
  // Starts at 0xFFFFFFFF so that a run that never started fails the checks for 0, 1 and 2 alike.
  DWORD exitCode = 0xFFFFFFFF;
  std::string output;  // standard output and error together
};

// Runs the builder with the arguments, bounded by a minute.
RunResult RunBuilder(const std::wstring& folder, const std::vector<std::wstring>& arguments) {
  RunResult result;
  const std::wstring outputPath = folder + L"\\builder-output.txt";
  // Both the handle and the inherit flag of CreateProcessW must allow inheritance for the child to
  // write here. Standard output and standard error share this one file.
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE output = CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot create the output file";
    return result;
  }
  // Each argument is quoted so that a path with spaces stays a single argument.
  std::wstring commandLine = L"\"" + kBuilder + L"\"";
  for (const std::wstring& argument : arguments) commandLine += L" \"" + argument + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process{};
  // CreateProcessW needs a writable command-line buffer, hence data(). The working folder is the
  // test folder, so relative paths such as proj\setup.qvs resolve inside it.
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      folder.c_str(), &startup, &process);
  // The child holds its own copy of the handle, so the parent's copy is closed at once.
  CloseHandle(output);
  if (!started) {
    ADD_FAILURE() << "cannot start the builder: " << GetLastError();
    return result;
  }
  // A builder that hangs is ended with code 99, which then becomes the result's exit code.
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 99);
    ADD_FAILURE() << "the builder did not finish within a minute";
  }
  GetExitCodeProcess(process.hProcess, &result.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // The file is read only after the child has ended, so all of its output is there.
  result.output = ReadAll(outputPath);
  return result;
}

struct ListedItem {
  uint64_t size;
  bool isFolder;
};

// Lists an archive through the archive library, with a null password for an unencrypted archive.
// The records are copied into the map, keyed by path, before the list is closed. If the archive
// cannot be opened, the result is an empty map plus a test failure.
std::map<std::wstring, ListedItem> ListArchive(const std::wstring& path, const wchar_t* password) {
  std::map<std::wstring, ListedItem> items;
  const QvxListRecord* first = nullptr;
  int32_t count = 0;
  QvxListHandle list = OpenListArchive(path.c_str(), 0, nullptr, nullptr, nullptr, 0, password, &first, &count);
  if (list == nullptr) {
    ADD_FAILURE() << "cannot list the archive, error " << GetLastArchiveError();
    return items;
  }
  for (int32_t i = 0; i < count; ++i) items[first[i].path] = ListedItem{first[i].size, first[i].isFolder != 0};
  CloseListArchive(list);
  return items;
}

// Each test gets its own temporary folder holding the sample project and an engine path, and all
// outputs go under that folder.
class QvxBuildTool : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    // 7z.dll stays loaded in this process, so it lives outside the folder
    // each test removes.
    const std::wstring engineFolder = std::wstring(temp) + L"qvxbuild_e2e_test_7z";
    CreateDirectoryW(engineFolder.c_str(), nullptr);
    Set7zipDllDirectory(engineFolder.c_str());
    // Sample paths use '/', and each folder on the way is created before the file is written. For
    // example, proj/inc/nested.qvs makes proj, then proj\inc, then writes nested.qvs. A folder
    // that already exists only makes CreateDirectoryW fail, and that failure is ignored.
    for (const testing::SampleFile& file : testing::SampleProject()) {
      std::wstring path = root_;
      std::string rest = file.path;
      for (size_t slash = rest.find('/'); slash != std::string::npos; slash = rest.find('/')) {
        path += L"\\" + W(rest.substr(0, slash));
        CreateDirectoryW(path.c_str(), nullptr);
        rest = rest.substr(slash + 1);
      }
      WriteAll(path + L"\\" + W(rest), file.bytes);
    }
    engine_ = Engine();
  }

  // The real engine when this build has one, else a minimal executable.
  std::wstring Engine() {
#ifdef QVX_TEST_ENGINE_PATH
    if (Exists(QVX_TEST_ENGINE_PATH)) return QVX_TEST_ENGINE_PATH;
#endif
    std::string image(0x400, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    image[0x3C] = char(0x80);
    image.replace(0x80, 4, std::string("PE\0\0", 4));
    image[0x86] = 1;        // one section
    image[0x94] = char(224);  // optional header size
    // The section header follows the signature and the file header: 0x84 is 0x80 plus the 4
    // signature bytes, then come 20 bytes of file header and 224 of optional header.
    const size_t section = 0x84 + 20 + 224;
    image[section + 17] = 0x02;  // raw size 0x200
    image[section + 21] = 0x02;  // raw offset 0x200
    const std::wstring path = root_ + L"\\engine.exe";
    WriteAll(path, image);
    return path;
  }

  // Every build uses the same engine, the same output folder and the name "demo", which gives
  // demo.exe and demo.res.
  RunResult Build(const std::wstring& out) {
    return RunBuilder(root_, {L"--engine", engine_, L"--out", out, L"--name", L"demo", L"proj\\setup.qvs"});
  }

  // folder_ must be declared before root_, because members are initialized in declaration order
  // and root_ reads folder_.Path().
  const test_support::TemporaryFolder folder_{L"qvxbuild_e2e_test"};
  const std::wstring root_ = folder_.Path();
  std::wstring engine_;
};

TEST_F(QvxBuildTool, BuildsTheSetupWithResourcesDataAndArchiveLibrary) {
  const std::wstring out = root_ + L"\\out";
  const RunResult run = Build(out);
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_EQ(NamesIn(out), (std::set<std::wstring>{L"demo.exe", L"demo.res", L"data", L"qvx.lib"}))
      << "nothing else, no staging folder left";

  // The engine's bytes, then a script that reads back.
  const std::string engine = ReadAll(engine_);
  const std::string setup = ReadAll(out + L"\\demo.exe");
  ASSERT_GT(setup.size(), engine.size());
  // The setup begins with the engine's bytes unchanged, and the script image is read from the
  // AppendedData of the setup.
  EXPECT_EQ(setup.compare(0, engine.size(), engine), 0);
  const ScriptImage image = ReadScriptImage(AppendedData(setup));
  EXPECT_EQ(image.Title, u"Demo  \u00C9dition");
  ASSERT_EQ(image.LineCount(), 13u);
  EXPECT_EQ(GetParameter(image, image.LineKeys[8], 3), u"line one$NEWLINE$line two");
  EXPECT_EQ(SourcePositionOf(image, 6).file, u"inc\\nested.qvs");
  EXPECT_EQ(IncludeInfoOf(image, 6).depth, 2);

  // The support files at the root of the resource archive, with the dialog
  // compiled from its text and its rules file beside it.
  const std::map<std::wstring, ListedItem> resources = ListArchive(out + L"\\demo.res", nullptr);
  ASSERT_EQ(resources.size(), 3u);
  EXPECT_EQ(resources.at(L"translations.Map").size, 3u);
  // The archive holds the compiled binary, not the text: its size equals what the in-process
  // parser and writer make of the same sample.
  EXPECT_EQ(resources.at(L"Welcome.dfm").size,
            WriteDialogDefinition(ParseDialogText(Utf8ToText(testing::kSampleWelcomeDialog))).size());
  EXPECT_EQ(resources.at(L"Welcome.dfm.qvxf").size, ReadAll(root_ + L"\\proj\\dialogs\\Welcome.dfm.qvxf").size());

  // The data folder: the sources marker, files by header, the plug-in
  // library by name, and the web media block as its archive only.
  const std::wstring data = out + L"\\data";
  EXPECT_EQ(NamesIn(data), (std::set<std::wstring>{L"{11111111-2222-3333-4444-555555555555}", L"0001",
                                                   L"magic.dll", L"Extras.7zip"}));
  EXPECT_EQ(ReadAll(data + L"\\{11111111-2222-3333-4444-555555555555}"), "");
  EXPECT_EQ(ReadAll(data + L"\\0001\\app.exe"), "MZ-app");
  EXPECT_EQ(ReadAll(data + L"\\0001\\read me.txt"), "readme");
  EXPECT_EQ(ReadAll(data + L"\\0001\\docs\\a.txt"), "aaaa");
  EXPECT_EQ(ReadAll(data + L"\\0001\\docs\\sub\\b.txt"), "bbbbbbbb");
  EXPECT_EQ(ReadAll(data + L"\\0001\\docs\\\u00FC.txt"), "uu");
  EXPECT_EQ(ReadAll(data + L"\\magic.dll"), "MZ-magic");
  // Names are encrypted too: without the password the list fails.
  const QvxListRecord* first = nullptr;
  int32_t count = 0;
  EXPECT_EQ(OpenListArchive((data + L"\\Extras.7zip").c_str(), 0, nullptr, nullptr, nullptr, 0, nullptr, &first,
                            &count),
            nullptr);
  const std::map<std::wstring, ListedItem> web = ListArchive(data + L"\\Extras.7zip", L"s3cret");
  ASSERT_TRUE(web.count(L"Extras\\0002\\app.exe")) << web.size();
  EXPECT_EQ(web.at(L"Extras\\0002\\app.exe").size, 6u);

  // The library must be copied byte for byte.
  EXPECT_EQ(ReadAll(out + L"\\qvx.lib"), ReadAll(kArchiveLibrary));
}

// Two faults in different files are both reported, by file and line, in one run instead of
// stopping at the first. The output folder is never made.
TEST_F(QvxBuildTool, SourceFaultsAreReportedAndNothingIsWritten) {
  WriteAll(root_ + L"\\proj\\inc\\nested.qvs", "Comment(deep\n");
  DeleteFileW((root_ + L"\\proj\\payload\\magic.dll").c_str());
  const std::wstring out = root_ + L"\\out";
  const RunResult run = Build(out);
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_NE(run.output.find("proj\\inc\\nested.qvs(1): unbalanced parenthesis"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("proj\\setup.qvs(47): payload file not found"), std::string::npos) << run.output;
  EXPECT_FALSE(Exists(out));
}

TEST_F(QvxBuildTool, AFailedBuildLeavesTheEarlierOutputsAsTheyWere) {
  const std::wstring out = root_ + L"\\out";
  ASSERT_EQ(Build(out).exitCode, 0u);
  const std::string earlierSetup = ReadAll(out + L"\\demo.exe");
  WriteAll(out + L"\\data\\marker.txt", "earlier build");
  // An output that cannot be replaced while it is open ends the build
  // after the data folder and the library were already swapped in.
  HANDLE locked = CreateFileW((out + L"\\demo.res").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  // Share mode 0 makes every other open of demo.res fail while this handle is held, so the rebuild
  // cannot replace that file.
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  const RunResult run = Build(out);
  CloseHandle(locked);
  EXPECT_EQ(run.exitCode, 1u) << run.output;
  EXPECT_NE(run.output.find("demo.res"), std::string::npos) << run.output;
  // The marker exists only in the earlier data folder, so finding it shows that folder was put
  // back after being swapped out.
  EXPECT_EQ(ReadAll(out + L"\\data\\marker.txt"), "earlier build");
  EXPECT_EQ(ReadAll(out + L"\\demo.exe"), earlierSetup);
  // No staging or backup entries are left beside the outputs.
  EXPECT_EQ(NamesIn(out), (std::set<std::wstring>{L"demo.exe", L"demo.res", L"data", L"qvx.lib"}));
}

TEST_F(QvxBuildTool, AFailureWhileWritingLeavesNoOutputFolder) {
  // A support file that cannot be read makes gathering the resource
  // archive's files fail after the staging folder (and the output folder)
  // were made.
  HANDLE locked = CreateFileW((root_ + L"\\proj\\res\\translations.Map").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  // new\out does not exist yet, so the builder has to make both folders; the check below shows out
  // is gone again after the failure.
  const std::wstring out = root_ + L"\\new\\out";
  const RunResult run = Build(out);
  CloseHandle(locked);
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_NE(run.output.find("cannot copy"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("translations.Map"), std::string::npos) << run.output;
  EXPECT_FALSE(Exists(out));
}

TEST_F(QvxBuildTool, DialogFaultsFailTheBuildNamingFileAndLine) {
  WriteAll(root_ + L"\\proj\\dialogs\\Welcome.dfm", "object Welcome: TForm\r\n  Caption = 'open\r\nend\r\n");
  // A text form dropped into the resource folder is not compiled.
  WriteAll(root_ + L"\\proj\\res\\Other.dfm", "object Other: TForm\r\nend\r\n");
  const std::wstring out = root_ + L"\\out";
  RunResult run = Build(out);
  EXPECT_EQ(run.exitCode, 1u);
  // With CRLF line ends, "  Caption = 'open" is still 17 characters long, so the fault is at
  // column 18, just past its end, and the line is counted as 2.
  EXPECT_NE(run.output.find("proj\\dialogs\\Welcome.dfm(2): a string is not closed before the end of the line "
                            "(column 18)"),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(Exists(out));

  // With the dialog fixed, the build still fails because of the text form in res, so that is the
  // only fault left.
  WriteAll(root_ + L"\\proj\\dialogs\\Welcome.dfm", testing::kSampleWelcomeDialog);
  run = Build(out);
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_NE(run.output.find("res\\Other.dfm: this dialog definition is not compiled"), std::string::npos)
      << run.output;
  EXPECT_FALSE(Exists(out));
}

// Widens each byte to the UTF-16 unit of the same value, which is the Latin-1 reading of ANSI
// bytes.
Text Latin1(std::string_view bytes) {
  Text text;
  for (char c : bytes) text += static_cast<char16_t>(static_cast<uint8_t>(c));
  return text;
}

// The builder's output is compared with carriage returns removed, because PrintDialogText ends
// lines with a bare newline.
std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST_F(QvxBuildTool, PrintsDialogDefinitionsAsText) {
  // A compiled definition with an ANSI string: "\xE9" is the same letter in
  // the ANSI code page of this machine and in Latin-1.
  FormObject page = ParseDialogText(Utf8ToText(testing::kSampleWelcomeDialog));
  page.properties.push_back({u"Hint", FormValue::Bytes(FormValueType::String, "caf\xE9")});
  WriteAll(root_ + L"\\page.dfm", WriteDialogDefinition(page));
  // --print-dialog reads the binary definition and prints it as text to standard output.
  RunResult run = RunBuilder(root_, {L"--print-dialog", L"page.dfm"});
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_EQ(WithoutCarriageReturns(run.output), TextToUtf8(PrintDialogText(page, Latin1)));
  EXPECT_NE(run.output.find("Hint = 'caf'#233"), std::string::npos) << run.output;

  // Text is compiled first, so faults come out with their line.
  run = RunBuilder(root_, {L"--print-dialog", L"proj\\dialogs\\Welcome.dfm"});
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("  object Next: TButton"), std::string::npos) << run.output;
  WriteAll(root_ + L"\\bad.txt", "object Bad: TForm\r\n  Tag = 1.\r\nend\r\n");
  run = RunBuilder(root_, {L"--print-dialog", L"bad.txt"});
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_NE(run.output.find("bad.txt(2): a number runs into \".\" (column 10)"), std::string::npos) << run.output;

  // Exit code 2 marks a command-line fault, here a second file given with --print-dialog; exit
  // code 1 marks a fault in the work itself, here a missing file.
  EXPECT_EQ(RunBuilder(root_, {L"--print-dialog", L"page.dfm", L"proj\\setup.qvs"}).exitCode, 2u);
  EXPECT_EQ(RunBuilder(root_, {L"--print-dialog", L"missing.dfm"}).exitCode, 1u);
}

// The first run lacks --engine and --out, and the second names an unknown option; both give exit
// code 2. An engine that is not an executable is a work fault with exit code 1, and no output
// folder is made.
TEST_F(QvxBuildTool, CommandLineFaultsGiveUsage) {
  EXPECT_EQ(RunBuilder(root_, {L"proj\\setup.qvs"}).exitCode, 2u);
  EXPECT_EQ(RunBuilder(root_, {L"--engine", engine_, L"--colour", L"x", L"proj\\setup.qvs"}).exitCode, 2u);
  const RunResult notAnEngine =
      RunBuilder(root_, {L"--engine", root_ + L"\\proj\\setup.qvs", L"--out", L"out", L"proj\\setup.qvs"});
  EXPECT_EQ(notAnEngine.exitCode, 1u);
  EXPECT_NE(notAnEngine.output.find("not a complete Windows executable"), std::string::npos) << notAnEngine.output;
  EXPECT_FALSE(Exists(root_ + L"\\out"));
}

}  // namespace
}  // namespace quorvex::builder

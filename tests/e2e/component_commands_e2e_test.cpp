// The component commands in a real run: the runner's initialisation defines
// the predefined component, the script defines its own, saves the selection
// to a file, changes it, loads the file back (merging) and reports what it
// sees; the file on disk has the selection file's layout.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/setup_fixture.h"

namespace quorvex::e2e {
namespace {

using Records = std::vector<std::string>;

// Reads raw bytes so the BOM and the CRLF line ends are compared exactly.
std::string ReadBytes(const std::wstring& path) {
  std::ifstream stream(std::filesystem::path(path), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

TEST(ComponentCommands, ASetupSavesChangesAndLoadsItsSelection) {
  SetupFolder setup;
  const std::wstring file = setup.PathOf(L"choice.dat");
  // The saved selection has Tools TRUE and Extras FALSE. The script then flips both, so CHANGED
  // counts only Extras' 100. GUEST is set through its suffixed name before the save and to "Grace"
  // after it. Loading brings back "Ada", both states and the 4096.
  const SetupSource source{.script =
                               "Define Component(Tools, TRUE, All tools)\n"
                               "Define Component(Tools\\Extras, FALSE, )\n"
                               "Set Component Space(Tools, 4096)\n"
                               "Set Component Space(Tools\\Extras, 100)\n"
                               "Set Component Choice(Tools, FALSE)\n"
                               "Set Variable(GUEST$ZARP$ZARP$TRUE, Ada)\n"
                               "Save Feature Selections($FILE$)\n"
                               "Set Component State(Tools, FALSE)\n"
                               "Set Component State(Tools\\Extras, TRUE)\n"
                               "Get Component Space(, CHANGED)\n"
                               "Set Variable(GUEST, Grace)\n"
                               "Load Feature Selections($FILE$)\n"
                               "Get Component State(ZARP-PREDEF-COMPONENT, PREDEFINED)\n"
                               "Get Component State(Tools, TOOLS)\n"
                               "Get Component State(Tools\\Extras, EXTRAS)\n"
                               "Get Component Space(, SPACE)\n"
                               "Record(PREDEFINED TOOLS EXTRAS CHANGED SPACE GUEST, rec.dll)\n"};
  const SetupRun run = BuildAndRunSilently(setup, source, {L"FILE=" + file});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.records, (Records{"PREDEFINED=TRUE", "TOOLS=TRUE", "EXTRAS=FALSE", "CHANGED=100", "SPACE=4096",
                                  "GUEST=Ada"}));

  const std::string bytes = ReadBytes(file);
  // The predefined component comes first, with size 0. Tools, whose choice was set to FALSE, is
  // the only item in the fifth list, the one the format test fills from the fixed field.
  const std::string lists =
      "\xEF\xBB\xBF"
      "ZARP-PREDEF-COMPONENT\r\nTools\r\nTools\\Extras\r\n$\r\n"
      "TRUE\r\nTRUE\r\nFALSE\r\n$\r\n$\r\n$\r\nTools\r\n$\r\n"
      "ZARP-PREDEF-COMPONENT\r\n0\r\nTools\r\n4096\r\nTools\\Extras\r\n100\r\n$\r\n";
  EXPECT_EQ(bytes.substr(0, lists.size()), lists);
  // The empty line before GUEST is the last folder line; the saved pairs follow, ZARP64WOW and
  // OVERRIDECACHE among them.
  EXPECT_NE(bytes.find("\r\n\r\nGUEST\r\nAda\r\nZARP64WOW\r\nWin32\r\nOVERRIDECACHE\r\n"), std::string::npos);
}

}  // namespace
}  // namespace quorvex::e2e

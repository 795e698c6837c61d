// Dialogs in a setup build: [dialogs] compiles each definition with its
// rules file, faults in a dialog's text are reported in that file, and the
// resource archive's dialogs are checked against the "Display Dialog" lines.
#include <gtest/gtest.h>

#include "qvxbuild/core/dialog_stream_writer.h"
#include "qvxbuild/core/dialog_text_parser.h"
#include "qvxbuild/core/setup_compiler.h"
#include "qvxbuild/core/setup_dialogs.h"
#include "tests/tools/qvxbuild/builder_test_support.h"
#include "wizard/dialog_definition.h"

namespace quorvex::builder {
namespace {

using testing::CountingRandomSource;
using testing::MemorySourceFiles;

// The caption keeps the $TITLE$ placeholder as plain text, and the button's Tag of 1 is what the
// first test reads back from the compiled definition.
const std::string kWelcome =
    "object Welcome: TForm\n"
    "  Caption = '$TITLE$ Setup'\n"
    "  object Next: TButton\n"
    "    Caption = '&Next >'\n"
    "    Tag = 1\n"
    "  end\n"
    "end\n";

std::string Source(const std::string& dialogs, const std::string& script = "Display Dialog(Welcome, RESULT)\n") {
  return "[setup]\n"
         "product code = {11111111-2222-3333-4444-555555555555}\n"
         "title = Demo\n"
         "resources = res\n"
         "[dialogs]\n" +
         dialogs + "[script]\n" + script;
}

// The main source is added to the caller's files, so a test can add extra definitions first. Each
// call uses a fresh CountingRandomSource.
BuildResult Compile(MemorySourceFiles& files, const std::string& main) {
  files.Add("proj/setup.qvs", main);
  CountingRandomSource random;
  return CompileSetupSource(u"proj/setup.qvs", files, random);
}

std::string ErrorsOf(const std::vector<SourceError>& errors) {
  std::string text;
  // Errors are formatted one per text line, so a test can search the whole list or compare it at
  // once.
  for (const SourceError& error : errors) text += TextToUtf8(FormatSourceError(error)) + "\n";
  return text;
}

TEST(SetupDialogs, DialogsCompileWithTheirRulesFiles) {
  MemorySourceFiles files;
  // The byte order mark in front must be dropped, because the definition compared below is parsed
  // from kWelcome without it.
  files.Add("proj/pages/welcome.txt", "\xEF\xBB\xBF" + kWelcome);
  // The rules file is found by appending .qvxf to the definition's path. It is kept byte for byte,
  // double spaces included.
  files.Add("proj/pages/welcome.txt.qvxf", "IF (Next.Enabled = True)  THEN  Next.Caption := Go;\n");
  // An already compiled definition is taken too (a 16-bit resource file
  // here), written again as the 32-bit resource file the engine expects.
  const std::string stream("TPF0\x05TDone\x04" "Done\x03Tag\x02\x07\0\0", 23);
  // The single byte taken from stream.size(), 23 here, is followed by three zero bytes, so
  // changing the stream also changes that byte.
  files.Add("proj/pages/done.dfm", std::string("\xFF\x0A\0DONE\0\x30\x10", 10) +
                                       std::string(1, static_cast<char>(stream.size())) + std::string(3, '\0') +
                                       stream);
  // Paths may use either slash. The commented-out line names a dialog that does not exist, yet the
  // compile succeeds. The last line names done, which differs in case from the Done entry.
  const BuildResult result =
      Compile(files, Source("Welcome = pages\\welcome.txt\nDone = pages/done.dfm\n",
                            "Display Dialog(Welcome, RESULT)\n// Display Dialog(Missing, RESULT)\n"
                            "Display Dialog(done, RESULT)\n"));
  ASSERT_TRUE(result.setup) << ErrorsOf(result.errors);
  const CompiledSetup& setup = *result.setup;
  // The dialogs keep the order of their [dialogs] entries.
  ASSERT_EQ(setup.dialogs.size(), 2u);

  EXPECT_EQ(setup.dialogs[0].name, u"Welcome");
  // The stored definition equals what writing the parsed text yields, so a text dialog is compiled
  // rather than stored as text.
  EXPECT_EQ(setup.dialogs[0].definition, WriteDialogDefinition(ParseDialogText(Utf8ToText(kWelcome))));
  const FormObject welcome = ReadDialogDefinition(setup.dialogs[0].definition);
  ASSERT_NE(welcome.FindChild(u"Next"), nullptr);
  EXPECT_EQ(welcome.FindChild(u"Next")->FindProperty(u"Tag")->integer, 1);
  EXPECT_EQ(setup.dialogs[0].rules, "IF (Next.Enabled = True)  THEN  Next.Caption := Go;\n");

  EXPECT_EQ(setup.dialogs[1].name, u"Done");
  EXPECT_EQ(ReadDialogDefinition(setup.dialogs[1].definition).FindProperty(u"Tag")->integer, 7);
  // No done.dfm.qvxf exists, so Done carries no rules.
  EXPECT_EQ(setup.dialogs[1].rules, std::nullopt);

  // The active lines that show a dialog, with where they are.
  ASSERT_EQ(setup.dialogReferences.size(), 2u);
  EXPECT_EQ(setup.dialogReferences[1].name, u"done");
  // The count is one-based over the whole source: four head lines, [dialogs] with two entries,
  // then [script] on 8. That puts Welcome on 9, the commented-out line on 10 and done on 11.
  EXPECT_EQ(setup.dialogReferences[1].line, 11);
  // No fault is reported: done matches the Done entry despite the case, and the resource folder
  // holds no files.
  EXPECT_TRUE(CheckSetupDialogs(setup, u"proj/res", files).empty());
}

// One case: the [dialogs] body, extra files as path and bytes, and text that the formatted errors
// must contain.
struct FaultCase {
  const char* name;
  std::string dialogs;
  std::vector<std::pair<std::string, std::string>> files;
  std::string error;
};

TEST(SetupDialogs, FaultsNameTheFileAndLine) {
  // Faults inside a definition are reported against that file, with a line when the text parser
  // has one. Faults in an entry point at its [dialogs] line in setup.qvs. Names are compared
  // regardless of case, so WELCOME repeats Welcome.
  const std::vector<FaultCase> cases = {
      {"a fault in the dialog's text", "Welcome = welcome.txt\n",
       {{"proj/welcome.txt", "object Welcome: TForm\n  Caption = 'open\nend\n"}},
       "proj/welcome.txt(2): a string is not closed before the end of the line (column 18)"},
      {"a missing definition", "Welcome = nowhere.txt\n", {},
       "proj/setup.qvs(6): the dialog definition \"nowhere.txt\" cannot be read"},
      {"a definition that is neither compiled nor UTF-8", "Welcome = welcome.txt\n",
       {{"proj/welcome.txt", "object Welcome: TForm\n  Caption = '\xE9t\xE9'\nend\n"}},
       "proj/welcome.txt: a dialog definition is either compiled or text in UTF-8"},
      {"a damaged compiled definition", "Welcome = welcome.dfm\n", {{"proj/welcome.dfm", "TPF0\x05TForm"}},
       "proj/welcome.dfm: The dialog definition cannot be read: the data ends inside an object name"},
      {"a name given twice", "Welcome = a.txt\nWELCOME = a.txt\n", {{"proj/a.txt", kWelcome}},
       "proj/setup.qvs(7): \"WELCOME\" is given twice"},
      {"a name that is no file name", "Wel:come = a.txt\n", {{"proj/a.txt", kWelcome}},
       "proj/setup.qvs(6): the dialog name \"Wel:come\" must be a legal file name"},
  };
  // Each case gets fresh files, so a definition from one case cannot satisfy another.
  for (const FaultCase& test : cases) {
    SCOPED_TRACE(test.name);
    MemorySourceFiles files;
    for (const auto& [path, bytes] : test.files) files.Add(path, bytes);
    const BuildResult result = Compile(files, Source(test.dialogs));
    EXPECT_FALSE(result.setup);
    // A substring match is enough, because some messages, such as the damaged-stream one, carry
    // more detail after the shown text.
    EXPECT_NE(ErrorsOf(result.errors).find(test.error), std::string::npos) << ErrorsOf(result.errors);
  }
}

// Every .dfm in the resource folder, subfolders included, is checked, not only those the script
// shows.
TEST(SetupDialogs, TheArchiveMustCarryEveryDialogTheScriptShows) {
  MemorySourceFiles files;
  files.Add("proj/welcome.txt", kWelcome);
  files.Add("proj/res/Finish.dfm", WriteDialogDefinition(ParseDialogText(u"object Finish: TForm\nend\n")));
  files.Add("proj/res/sub/Inner.dfm", WriteDialogDefinition(ParseDialogText(u"object Inner: TForm\nend\n")));
  files.Add("proj/res/Welcome.dfm", "object Welcome: TForm\nend\n");  // replaced by [dialogs]
  files.Add("proj/res/Draft.dfm", "object Draft: TForm\nend\n");      // text nobody compiles
  // It is cut short like the damaged compiled case above, so it gives a read fault.
  files.Add("proj/res/Broken.dfm", "TPF0\x05TForm");
  // Files that do not end in .dfm are not checked.
  files.Add("proj/res/readme.txt", "not a dialog");
  const BuildResult result = Compile(files, Source("Welcome = welcome.txt\n",
                                                   "Display Dialog(Welcome, R)\n"
                                                   "Display Dialog(FINISH, R)\n"
                                                   "Display Dialog(sub\\Inner, R)\n"
                                                   "Display Dialog(Absent, R)\n"
                                                   "// Display Dialog(AlsoAbsent, R)\n"));
  ASSERT_TRUE(result.setup) << ErrorsOf(result.errors);
  // The expected text fixes the order too: the two archive-file faults come first, then the
  // missing reference.
  EXPECT_EQ(ErrorsOf(CheckSetupDialogs(*result.setup, u"proj/res", files)),
            "proj/res/Broken.dfm: The dialog definition cannot be read: the data ends inside an object name (1 bytes "
            "needed, 0 left) at byte 10 of the form stream.\n"
            "proj/res/Draft.dfm: this dialog definition is not compiled: name it in [dialogs] so that the builder "
            "compiles it\n"
            "proj/setup.qvs(11): the dialog \"Absent\" has no definition: name it in [dialogs] or put Absent.dfm into "
            "the resource folder\n");
}

}  // namespace
}  // namespace quorvex::builder

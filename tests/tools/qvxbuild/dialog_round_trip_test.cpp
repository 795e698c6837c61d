// Dialogs between their text and binary forms, on the real forms of the
// corpus: text compiles to a definition the engine reads back as the same
// tree; binary forms print as text that compiles back to the same bytes (or,
// where the text form has fewer choices, to the tree CanonicalDialogTree
// describes).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "qvxbuild/core/dialog_canonical.h"
#include "qvxbuild/core/dialog_stream_writer.h"
#include "qvxbuild/core/dialog_text_parser.h"
#include "qvxbuild/core/dialog_text_printer.h"
#include "tests/wizard/dialog_corpus.h"
#include "wizard/dialog_definition.h"
#include "wizard/resource_file.h"

namespace quorvex::builder {
namespace {

Text Latin1(std::string_view bytes) {
  Text text;
  for (char c : bytes) text += static_cast<char16_t>(static_cast<uint8_t>(c));
  return text;
}

// UTF-8 files as UTF-8; the older forms written in an ANSI code page byte
// for byte (their exact characters do not matter here).
Text SourceText(const std::string& bytes) {
  const Text utf8 = Utf8ToText(bytes);
  return TextToUtf8(utf8) == bytes ? utf8 : Latin1(bytes);
}

FormObject Parse(const Text& text) {
  try {
    return ParseDialogText(text);
  } catch (const DialogTextError& error) {
    ADD_FAILURE() << "line " << error.line << ", column " << error.column << ": " << TextToUtf8(error.message);
    return FormObject();
  }
}

TEST(DialogRoundTrip, TextFormsCompileToDefinitionsThatReadBack) {
  for (const char* file : testing::kCorpusTexts) {
    SCOPED_TRACE(file);
    const FormObject tree = Parse(SourceText(testing::ReadCorpusFile(file)));
    ASSERT_FALSE(tree.className.empty());
    EXPECT_EQ(ReadDialogDefinition(WriteDialogDefinition(tree)), tree);
    // Printing a compiled tree and compiling the text again changes nothing.
    EXPECT_EQ(Parse(PrintDialogText(tree, Latin1)), tree);
  }
}

// The dialogs shipped with the builder: every one compiles, and the engine
// reads the compiled definition back as the tree of its text.
TEST(DialogRoundTrip, DefaultDialogsCompileToTheTreeOfTheirText) {
  for (const char* name : {"welcome", "licence", "folder", "components", "ready", "progress", "finish", "maintenance", "error"}) {
    SCOPED_TRACE(name);
    std::ifstream file(std::string(QVX_DEFAULT_DIALOGS) + "/" + name + ".dfm", std::ios::binary);
    ASSERT_TRUE(file.good());
    std::stringstream bytes;
    bytes << file.rdbuf();
    const FormObject tree = Parse(Utf8ToText(bytes.str()));
    ASSERT_EQ(tree.className, u"TForm");
    EXPECT_EQ(ReadDialogDefinition(WriteDialogDefinition(tree)), tree);
    EXPECT_EQ(Parse(PrintDialogText(tree, Latin1)), tree);
  }
}

TEST(DialogRoundTrip, BinaryFormsPrintAsTextThatCompilesBack) {
  for (const testing::CorpusBinary& form : testing::kReadableCorpusBinaries) {
    SCOPED_TRACE(form.file);
    const std::string file = testing::ReadCorpusFile(form.file);
    const std::string stream(FindFormResource(file));
    const FormObject tree = ReadDialogDefinition(file);
    // The tree keeps every type tag: writing it gives the stream back.
    EXPECT_EQ(WriteFormStream(tree), stream);

    const FormObject compiled = Parse(PrintDialogText(tree, Latin1));
    EXPECT_EQ(compiled, CanonicalDialogTree(tree, Latin1));
    // These forms hold nothing the text form stores differently, so the
    // printed text compiles to the very bytes Delphi wrote.
    EXPECT_EQ(WriteFormStream(compiled), stream);
  }
}

TEST(DialogRoundTrip, TextTwinCompilesToTheBinaryFormByteForByte) {
  const FormObject compiled = Parse(SourceText(testing::ReadCorpusFile("text/cnwiz-formparse-txt.dfm")));
  const std::string binary = testing::ReadCorpusFile("binary/cnwiz-formparse-bin.dfm");
  EXPECT_EQ(WriteFormStream(compiled), std::string(FindFormResource(binary)));
}

}  // namespace
}  // namespace quorvex::builder

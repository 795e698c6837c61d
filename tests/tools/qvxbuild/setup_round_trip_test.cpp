// A script source compiled and appended to an engine reads back, through the
// engine's own reader, exactly as compiled.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "bootstrap/setup_image.h"
#include "engine/engine_error.h"
#include "engine/script/script_image.h"
#include "engine/script/script_reader.h"
#include "qvxbuild/core/setup_compiler.h"
#include "qvxbuild/core/setup_image_composer.h"
#include "tests/tools/qvxbuild/builder_test_support.h"

namespace quorvex::builder {
namespace {

// Writes value little-endian into width bytes starting at offset. For example, 0x200 with width 4
// gives 00 02 00 00. The string must already be long enough.
void PutUnsigned(std::string& bytes, size_t offset, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The smallest image the stub-size rule accepts: headers and one section
// of 0x200 bytes at 0x200.
std::string FakeEngine() {
  // The image is 0x400 bytes: headers below 0x200 and the one section after them, so the section
  // ends exactly at the end of the image.
  std::string bytes(0x400, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  // The four bytes at 0x3C hold the offset of the PE signature, which is written at 0x80.
  PutUnsigned(bytes, 0x3C, 0x80, 4);
  bytes.replace(0x80, 4, std::string("PE\0\0", 4));
  PutUnsigned(bytes, 0x84 + 2, 1, 2);     // one section
  PutUnsigned(bytes, 0x84 + 16, 224, 2);  // optional header size
  // The section table follows the 4-byte signature, the 20-byte file header and the 224-byte
  // optional header: 0x84 + 20 + 224 = 0x178.
  const size_t section = 0x84 + 20 + 224;
  // Sets the section's raw data size and its file offset, both 0x200, so headers and section
  // together cover the 0x400 bytes.
  PutUnsigned(bytes, section + 16, 0x200, 4);
  PutUnsigned(bytes, section + 20, 0x200, 4);
  // Fills the section with the low byte of each offset, giving varying bytes, so a composer that
  // altered them would show in the byte comparisons.
  for (size_t i = 0x200; i < 0x400; ++i) bytes[i] = static_cast<char>(i);
  return bytes;
}

// The real engine when this build has one, else the fake.
std::string EngineImage() {
#ifdef QVX_TEST_ENGINE_PATH
  std::ifstream in(QVX_TEST_ENGINE_PATH, std::ios::binary);
  std::string engine((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An unreadable path yields an empty string, and the check demands more than the 0x400 bytes of
  // the fake.
  EXPECT_GT(engine.size(), 0x400u) << "the engine " << QVX_TEST_ENGINE_PATH << " cannot be read";
  return engine;
#else
  return FakeEngine();
#endif
}

// Compiles the shared sample project with a counting random source. A failed compile reports only
// its first error.
CompiledSetup CompileSample() {
  testing::MemorySourceFiles files;
  for (const testing::SampleFile& file : testing::SampleProject()) files.Add(file.path, file.bytes);
  testing::CountingRandomSource random;
  BuildResult result = CompileSetupSource(u"proj/setup.qvs", files, random);
  if (!result.setup) ADD_FAILURE() << TextToUtf8(FormatSourceError(result.errors.at(0)));
  return std::move(*result.setup);
}

// Compares every per-line field and each script-wide section the reader exposes against the
// compiled script. Parameters are looked up by line key with one-based numbers.
void ExpectReadsBackAs(const ScriptImage& image, const CompiledScript& script) {
  ASSERT_EQ(image.LineCount(), script.lines.size());
  for (size_t i = 0; i < script.lines.size(); ++i) {
    SCOPED_TRACE(i);
    const CompiledScriptLine& line = script.lines[i];
    EXPECT_EQ(image.Commands[i], line.command);
    EXPECT_EQ(image.LineKeys[i], line.lineKey);
    EXPECT_EQ(image.IsCommentedOut(i), line.commentedOut);
    EXPECT_EQ(image.SourceFolders[i], line.sourceFolder);
    for (size_t n = 0; n < line.parameters.size(); ++n) {
      EXPECT_EQ(GetParameter(image, line.lineKey, static_cast<int>(n + 1)), line.parameters[n]) << n + 1;
    }
    if (line.parameters.empty()) {
      // A line without parameters still answers parameter 1, with empty text.
      EXPECT_EQ(GetParameter(image, line.lineKey, 1), u"");
    }
    const SourcePosition position = SourcePositionOf(image, i);
    EXPECT_EQ(position.file, line.sourceFile);
    EXPECT_EQ(position.line, line.sourceLine);
    const IncludeInfo include = IncludeInfoOf(image, i);
    EXPECT_EQ(include.depth, line.includeDepth);
    // The return variable is compared only for included lines.
    if (line.includeDepth > 0) {
      EXPECT_EQ(include.returnVariable, line.returnVariable);
    }
  }
  EXPECT_EQ(image.ProductCode, script.productCode);
  EXPECT_EQ(image.Title, script.title);
  EXPECT_EQ(image.PluginCommands.Items(), script.pluginCommands);
  // Only publisher block entries 0, 4 and 5 have fields in the image: Publisher, Comments and
  // Version.
  EXPECT_EQ(image.Publisher, script.publisherBlock[0]);
  EXPECT_EQ(image.Comments, script.publisherBlock[4]);
  EXPECT_EQ(image.Version, script.publisherBlock[5]);
  EXPECT_EQ(image.WebMediaPasswords, script.webMediaPasswords);
  EXPECT_EQ(image.SetupKind, script.setupKind);
  EXPECT_EQ(image.ComponentPairs, script.componentPairs);
  EXPECT_EQ(image.RevisionCode, script.revisionCode);
  EXPECT_EQ(image.MediaList, script.mediaList);
  EXPECT_EQ(image.ShowLanguageForm, script.showLanguageForm);
  EXPECT_EQ(image.DefaultLanguage, script.defaultLanguage);
  EXPECT_EQ(image.Settings.Pairs(), script.buildSettingPairs);
  EXPECT_EQ(image.NativeProgressTotal, script.nativeProgressTotal);
  EXPECT_EQ(image.PayloadFileTable, script.payloadFileTable);
}

TEST(SetupRoundTrip, TheFinishedSetupReadsBackAsCompiled) {
  const CompiledSetup setup = CompileSample();
  const std::string engine = EngineImage();
  const std::string image = ComposeSetupImage(engine, setup.script);
  // Composing must append, leaving every engine byte in place at the front.
  ASSERT_EQ(image.compare(0, engine.size(), engine), 0) << "the engine's bytes come first, unchanged";
  const ScriptImage read = ReadScriptImage(AppendedData(image));
  ExpectReadsBackAs(read, setup.script);

  // What the engine's commands see, spelled out for the tricky lines.
  const Text tricky = setup.script.lines[8].lineKey;
  EXPECT_EQ(GetParameter(read, tricky, 2), u"tab\there");
  EXPECT_EQ(GetParameter(read, tricky, 3), u"line one$NEWLINE$line two");
  EXPECT_EQ(GetParameter(read, tricky, 4), u"$");
  EXPECT_EQ(GetParameter(read, tricky, 5), u"");
  EXPECT_EQ(GetParameter(read, tricky, 6), u"  both  ");
  EXPECT_EQ(GetParameter(read, tricky, 7), u"\u00DCber \u65E5\u672C");
  EXPECT_EQ(GetCommandHeader(read, 9), u"0001");
  EXPECT_EQ(GetCommandHeader(read, 11), u"0002");
  EXPECT_EQ(GetCommandHeader(read, 10, MissingHeader::Allowed), u"");
  EXPECT_EQ(read.Settings.GetBuildSetting(u"SINGLEINSTANCE"), u"TRUE");
  // The included Comment at index 6 is two levels deep. The raw IncludeDepths texts for the first
  // line and for that line are pinned as stored.
  EXPECT_EQ(IncludeInfoOf(read, 6).depth, 2);
  EXPECT_EQ(read.IncludeDepths[0], u"0*0");
  EXPECT_EQ(read.IncludeDepths[6], u"*2");
}

TEST(SetupRoundTrip, RebuildingASetupReplacesItsScript) {
  const CompiledSetup first = CompileSample();
  CompiledSetup second = CompileSample();
  second.script.title = u"Second";
  const std::string once = ComposeSetupImage(FakeEngine(), first.script);
  // This compose gets an image that already carries a script.
  const std::string twice = ComposeSetupImage(once, second.script);
  // The front still matches the bare engine, so the first script was replaced rather than kept as
  // part of the engine.
  EXPECT_EQ(twice.compare(0, 0x400, FakeEngine()), 0);
  EXPECT_EQ(ReadScriptImage(AppendedData(twice)).Title, u"Second");
}

TEST(SetupRoundTrip, AnEngineThatIsNoExecutableIsRefused) {
  const CompiledSetup setup = CompileSample();
  EXPECT_THROW(ComposeSetupImage("not an executable", setup.script), EEngineError);
  // Cutting at 0x300 drops part of the section whose headers say it runs to 0x400.
  EXPECT_THROW(ComposeSetupImage(FakeEngine().substr(0, 0x300), setup.script), EEngineError);
}

}  // namespace
}  // namespace quorvex::builder

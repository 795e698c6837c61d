/*
 * Builds the text of a compiled script from a CompiledScript. WriteCompiledScript walks the script
 * in a fixed order of fourteen sections and passes every value through one ScriptTextWriter, which
 * appends it as a UTF-8 line ended by CR LF and closes each section with a "$" line. The writer
 * rejects any value the line format cannot carry and throws EEngineError naming the kind of value
 * and its text. Several sections write one line per script line in script order, so entry i of
 * each belongs to the same line.
 */
#include "engine/script/script_writer.h"

#include "engine/engine_error.h"

namespace quorvex {
namespace {

class ScriptTextWriter {
 public:
  explicit ScriptTextWriter(bool byteOrderMark) {
    if (byteOrderMark) out_ = "\xEF\xBB\xBF";
  }

  void Line(TextView text, TextView what) {
    // Both CR and LF are checked, because either would split one value into two lines and shift
    // every later line of the section.
    if (text.find_first_of(u"\r\n") != TextView::npos) Refuse(what, text, "holds a line break");
    // A lone "$" would read back as the end of the section, so only EndSection may write it.
    if (text == u"$") Refuse(what, text, "is a lone \"$\", which ends a section");
    out_ += TextToUtf8(text);
    out_ += "\r\n";
  }

  void Lines(const std::vector<Text>& lines, TextView what) {
    for (const Text& line : lines) Line(line, what);
  }

  void Parameter(TextView text) {
    // A parameter of exactly "$" is still carried, written as the "$DOLLAR$" marker.
    if (text == u"$") {
      Line(u"$DOLLAR$", u"a parameter");
      return;
    }
    // The check ignores letter case, so a parameter spelled "$dollar$" is refused as well.
    if (EqualsIgnoreCase(text, u"$DOLLAR$") || EqualsIgnoreCase(text, u"$WILD_DOLLAR$")) {
      Refuse(u"a parameter", text, "would read back as \"$\"");
    }
    Line(text, u"a parameter");
  }

  // EndSection appends the terminator directly, because Line would refuse it.
  void EndSection() { out_ += "$\r\n"; }

  // The buffer is moved out, so call Take once, after the last section.
  std::string Take() { return std::move(out_); }

 private:
  // For example: "Cannot write a line key 'x' into a compiled script: it holds a line break."
  [[noreturn]] static void Refuse(TextView what, TextView text, const std::string& why) {
    throw EEngineError("Cannot write " + TextToUtf8(what) + " '" + TextToUtf8(text) + "' into a compiled script: it " +
                       why + ".");
  }

  std::string out_;
};

}  // namespace

std::string WriteCompiledScript(const CompiledScript& script, bool byteOrderMark) {
  ScriptTextWriter writer(byteOrderMark);
  for (const CompiledScriptLine& line : script.lines) writer.Line(line.command, u"a command name");
  writer.EndSection();
  for (const CompiledScriptLine& line : script.lines) writer.Line(line.lineKey, u"a line key");
  writer.EndSection();
  for (const CompiledScriptLine& line : script.lines) {
    if (line.parameters.empty()) continue;  // a line without parameters has no block
    // The line key heads each parameter block so the parameters can be tied to their line.
    writer.Line(line.lineKey, u"a line key");
    for (const Text& parameter : line.parameters) writer.Parameter(parameter);
  }
  writer.EndSection();
  // The flag is "C" for a commented-out line and an empty line otherwise.
  for (const CompiledScriptLine& line : script.lines) writer.Line(line.commentedOut ? u"C" : u"", u"a line flag");
  writer.EndSection();

  writer.Line(script.productCode, u"the product code");
  writer.Line(script.title, u"the title");
  writer.Lines(script.pluginCommands, u"a plug-in command");
  writer.EndSection();
  // publisherBlock is a fixed array, so this section always begins with six lines.
  for (const Text& line : script.publisherBlock) writer.Line(line, u"a publisher line");
  writer.Lines(script.webMediaPasswords, u"a web media password");
  writer.EndSection();
  for (const CompiledScriptLine& line : script.lines) writer.Line(line.sourceFolder, u"a source folder");
  writer.EndSection();
  writer.Line(IntToText(script.setupKind), u"the setup kind");
  writer.Lines(script.componentPairs, u"a component entry");
  writer.EndSection();
  writer.Line(script.revisionCode, u"the revision code");
  writer.Lines(script.mediaList, u"a media entry");
  writer.EndSection();
  writer.Line(script.showLanguageForm ? u"TRUE" : u"FALSE", u"the language flag");
  writer.Line(script.defaultLanguage, u"the default language");
  writer.Lines(script.commandHeaderPairs, u"a command header entry");
  writer.EndSection();
  writer.Lines(script.buildSettingPairs, u"a build setting");
  writer.EndSection();
  writer.Line(IntToText(script.codePage), u"the code page");
  for (const CompiledScriptLine& line : script.lines) {
    writer.Line(line.sourceFile + u"*" + IntToText(line.sourceLine), u"a source position");
  }
  writer.EndSection();
  writer.Line(IntToText(script.nativeProgressTotal), u"the payload size");
  writer.Lines(script.payloadFileTable, u"a payload file entry");
  writer.EndSection();
  // An inlined line at depth 2 whose return variable is R is written "R*2".
  for (const CompiledScriptLine& line : script.lines) {
    // Lines of the main script are written "0*0".
    writer.Line(line.includeDepth == 0 ? Text(u"0*0") : line.returnVariable + u"*" + IntToText(line.includeDepth),
                u"an include entry");
  }
  writer.EndSection();
  return writer.Take();
}

}  // namespace quorvex

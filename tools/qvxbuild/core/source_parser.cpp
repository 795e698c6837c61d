/*
 * Turns a main script source and its include scripts into one ParsedSource in a single recursive
 * pass. SourceParser reads each file with a SourceCursor, switches section on each "[name]" header
 * and routes every other statement to the entry, media-list or script-line parser of that section.
 * An "Include Script" line is stored first and then parses the named file at once, so the included
 * lines land right behind it. Syntax faults are thrown as SourceSyntaxError, caught once per
 * statement, reported, and the rest of that line is skipped so parsing goes on. includeStack_
 * holds the identities of the files being parsed at the moment, which is how include cycles are
 * found.
 */
#include "qvxbuild/core/source_parser.h"

#include <algorithm>

#include "engine/value_helpers.h"

namespace quorvex::builder {
namespace {

// kNone is the state before the first header of the main script; kSkipped marks an unknown section
// whose lines are dropped.
enum class Section {
  kNone, kSkipped, kSetup, kPublisher, kSettings, kComponents, kWebMedia, kMediaList, kDialogs, kScript
};

struct SectionName {
  TextView name;
  Section section;
};

// Matched against the normalized header text, so "[Web  Media]" finds "web media".
constexpr SectionName kSections[] = {
    {u"setup", Section::kSetup},         {u"publisher", Section::kPublisher},   {u"settings", Section::kSettings},
    {u"components", Section::kComponents}, {u"web media", Section::kWebMedia}, {u"media list", Section::kMediaList},
    {u"dialogs", Section::kDialogs},       {u"script", Section::kScript},
};

// Lower case with runs of blanks made one space, for section and key names.
Text NormalizedName(TextView text) {
  Text result;
  for (char16_t c : text) {
    if (c == u' ' || c == u'\t') {
      // Leading blanks are dropped while result is still empty, and a run of blanks becomes one
      // space, so " Web \t Media " becomes "web media" once the trailing space is trimmed below.
      if (!result.empty() && result.back() != u' ') result += u' ';
    } else {
      result += LowerUnit(c);
    }
  }
  while (!result.empty() && result.back() == u' ') result.pop_back();
  return result;
}

// The reverse of SlashPath, used only for source-map file names.
Text BackslashPath(TextView path) {
  Text result(path);
  std::replace(result.begin(), result.end(), u'/', u'\\');
  return result;
}

// Where one source file sits in the include tree.
struct SourceUnit {
  Text path;            // to read it
  Text file;            // for messages
  Text mapFile;         // for the source map
  // 0 for the main script, one more for each level of Include Script.
  int32_t depth = 0;
  // Second parameter of the Include Script line that pulled this unit in, empty for the main
  // script; it is copied onto each script line of the unit.
  Text returnVariable;
};

class SourceParser {
 public:
  // errors is the caller's vector and is appended to directly, so faults already in it count
  // toward kMaxReportedErrors.
  SourceParser(const SourceFiles& files, std::vector<SourceError>& errors) : files_(files), errors_(errors) {}

  std::optional<ParsedSource> Parse(TextView mainPath) {
    const Text path = SlashPath(mainPath);
    const size_t slash = path.find_last_of(u'/');
    // The main script's map name is its bare file name, e.g. "src/setup.txt" maps as "setup.txt",
    // so the map names of included files come out relative to the main script's folder.
    SourceUnit main{path, path, slash == Text::npos ? path : path.substr(slash + 1), 0, Text()};
    const std::optional<std::string> bytes = files_.ReadFile(path);
    if (!bytes) {
      Report(path, 0, u"cannot read the script source");
      return std::nullopt;
    }
    // The main file's identity goes on the stack before parsing, so a script that includes the
    // main script is reported as a cycle.
    includeStack_.push_back(files_.IdentityOf(path));
    ParseUnit(main, *bytes);
    // Moving out leaves result_ empty; ParseSetupSource builds a new parser for each call.
    return std::move(result_);
  }

 private:
  void Report(const Text& file, int line, Text message) {
    // Faults beyond the cap are dropped without a message; ParseUnit's loop also stops once the
    // cap is reached.
    if (errors_.size() < kMaxReportedErrors) errors_.push_back(SourceError{file, line, std::move(message)});
  }

  void ParseUnit(const SourceUnit& unit, std::string_view bytes) {
    SourceCursor cursor(bytes);
    // An include script holds script lines only.
    Section section = unit.depth == 0 ? Section::kNone : Section::kScript;
    // Stopping at the cap leaves the result incomplete, as the header says it then is.
    while (!cursor.AtEnd() && errors_.size() < kMaxReportedErrors) {
      cursor.SkipBlanks();
      if (cursor.AtLineEnd()) {
        cursor.Advance();
        continue;
      }
      // "#" is a comment only as the first non-blank character of a line; script lines use "//" to
      // mark a command as commented out.
      if (cursor.Peek() == u'#') {
        cursor.SkipLine();
        continue;
      }
      const int line = cursor.Line();
      try {
        if (cursor.Peek() == u'[') {
          section = ParseSectionHeader(cursor, unit);
        } else {
          ParseStatement(cursor, unit, section);
        }
      } catch (const SourceSyntaxError& error) {
        Report(unit.file, error.line ? error.line : line, error.message);
        // Skipping the rest of the line where the cursor stopped lets parsing carry on with the
        // next line.
        cursor.SkipLine();
      }
    }
  }

  Section ParseSectionHeader(SourceCursor& cursor, const SourceUnit& unit) {
    const int line = cursor.Line();
    const Text text = cursor.RestOfLine();
    const size_t close = text.find(u']');
    // The whole rest of the line is read to search for "]" and to quote it in messages; the cursor
    // is then moved only past "]", so ExpectLineEnd checks whatever follows the bracket.
    if (close == Text::npos) throw SourceSyntaxError{line, u"unbalanced bracket in section header \"" + text + u"\""};
    // This check comes after the bracket test, so an unbalanced header inside an include script
    // reports the bracket fault.
    if (unit.depth > 0) throw SourceSyntaxError{line, u"an include script holds script lines only, not sections"};
    cursor.Advance(close + 1);
    cursor.ExpectLineEnd(u"the section header");
    // The text between the brackets, normalized, e.g. "[ Media List ]" gives "media list".
    const Text name = NormalizedName(TextView(text).substr(1, close - 1));
    for (const SectionName& known : kSections) {
      if (known.name == name) return known.section;
    }
    // The lines of an unknown section are skipped, not reported one by one.
    Report(unit.file, line, u"unknown section [" + Text(TextView(text).substr(1, close - 1)) + u"]");
    // kSkipped makes every following line up to the next header be dropped without further
    // reports.
    return Section::kSkipped;
  }

  void ParseStatement(SourceCursor& cursor, const SourceUnit& unit, Section section) {
    switch (section) {
      case Section::kNone:
        throw SourceSyntaxError{cursor.Line(), u"text outside a section: \"" + cursor.RestOfLine() +
                                                   u"\" (start with a section header such as [setup] or [script])"};
      case Section::kSkipped:
        cursor.SkipLine();
        return;
      case Section::kSetup:
        // Only [components] accepts a bare name; every other entry section requires "name =
        // value".
        return ParseEntry(cursor, unit, result_.setup, false);
      case Section::kPublisher:
        return ParseEntry(cursor, unit, result_.publisher, false);
      case Section::kSettings:
        return ParseEntry(cursor, unit, result_.settings, false);
      case Section::kComponents:
        return ParseEntry(cursor, unit, result_.components, true);
      case Section::kWebMedia:
        return ParseEntry(cursor, unit, result_.webMedia, false);
      case Section::kDialogs:
        return ParseEntry(cursor, unit, result_.dialogs, false);
      case Section::kMediaList: {
        // One entry per media-list line, holding its whole value list along with the file and
        // start line.
        ListEntry entry{{}, unit.file, cursor.Line()};
        entry.values = ReadValueList(cursor);
        cursor.ExpectLineEnd(u"the media list entry");
        result_.mediaList.push_back(std::move(entry));
        return;
      }
      case Section::kScript:
        return ParseScriptLine(cursor, unit);
    }
  }

  // "name = value"; where bareNameAllowed, also "name" alone.
  void ParseEntry(SourceCursor& cursor, const SourceUnit& unit, std::vector<SectionEntry>& entries,
                  bool bareNameAllowed) {
    SectionEntry entry;
    entry.file = unit.file;
    entry.line = cursor.Line();
    Text name;
    // The name runs up to "=" or the line end and may hold blanks, so "Install Dir = x" gives name
    // "Install Dir" and key "install dir".
    while (!cursor.AtLineEnd() && cursor.Peek() != u'=') {
      name += cursor.Peek();
      cursor.Advance();
    }
    while (!name.empty() && (name.back() == u' ' || name.back() == u'\t')) name.pop_back();
    if (name.empty()) throw SourceSyntaxError{entry.line, u"a name is missing before \"=\""};
    if (cursor.Peek() == u'=') {
      cursor.Advance();
      entry.value = ReadValue(cursor, u"");
      entry.hasValue = true;
      cursor.ExpectLineEnd(u"the value");
    } else if (bareNameAllowed) {
      // The name loop has stopped at the line end; this steps over it.
      cursor.Advance();
    } else {
      throw SourceSyntaxError{entry.line, u"expected \"name = value\", found \"" + name + u"\""};
    }
    // key is the normalized form used for lookups; name keeps the author's spelling for messages.
    entry.key = NormalizedName(name);
    entry.name = name;
    entries.push_back(std::move(entry));
  }

  void ParseScriptLine(SourceCursor& cursor, const SourceUnit& unit) {
    ParsedLine parsed;
    parsed.file = unit.file;
    parsed.mapFile = unit.mapFile;
    parsed.line = cursor.Line();
    parsed.includeDepth = unit.depth;
    parsed.returnVariable = unit.returnVariable;
    // A "//" line is still parsed in full and kept, only flagged; a commented-out Include Script
    // line does not pull in its file.
    if (cursor.LookingAt(u"//")) {
      parsed.commentedOut = true;
      cursor.Advance(2);
      cursor.SkipBlanks();
    }
    if (cursor.Peek() == u':') {
      // ":NAME" is the short form of Label(NAME).
      cursor.Advance();
      SourceValue name = ReadValue(cursor, u"");
      if (name.text.empty()) throw SourceSyntaxError{parsed.line, u"a label needs a name"};
      CheckParameter(name);
      parsed.command = u"Label";
      // A line break inside the value becomes kNewlineMarker, so each parameter stays on one line
      // of text.
      parsed.parameters.push_back(ReplaceAll(name.text, u"\n", kNewlineMarker));
      cursor.ExpectLineEnd(u"the label");
    } else {
      // The command name runs to "(", "{" or the line end, so a command without parameters can
      // still open a payload block.
      while (!cursor.AtLineEnd() && cursor.Peek() != u'(' && cursor.Peek() != u'{') {
        parsed.command += cursor.Peek();
        cursor.Advance();
      }
      while (!parsed.command.empty() && (parsed.command.back() == u' ' || parsed.command.back() == u'\t')) {
        parsed.command.pop_back();
      }
      if (parsed.command.empty()) throw SourceSyntaxError{parsed.line, u"a script line needs a command name"};
      if (parsed.command == u"$") throw SourceSyntaxError{parsed.line, u"\"$\" cannot be a command name"};
      if (cursor.Peek() == u'(') ParseParameters(cursor, parsed);
      cursor.SkipBlanks();
      if (cursor.Peek() == u'{') {
        parsed.payload = ParsePayloadBlock(cursor, unit);
      } else {
        cursor.ExpectLineEnd(u"the parameter list");
      }
    }
    // The line is stored before Include runs, so the Include Script line comes before the lines it
    // pulls in.
    const bool inlines = !parsed.commentedOut && parsed.command == kIncludeCommand;
    result_.lines.push_back(parsed);
    if (inlines) Include(parsed, unit);
  }

  void ParseParameters(SourceCursor& cursor, ParsedLine& parsed) {
    // The opening line is kept so that an unclosed list is reported where it started, not where
    // the input ends.
    const int open = cursor.Line();
    cursor.Advance();  // "("
    // Blanks and line breaks are skipped here and between parameters, so one list may span several
    // lines; "()" gives no parameters.
    cursor.SkipBlanksAndLineBreaks();
    if (cursor.Peek() == u')') {
      cursor.Advance();
      return;
    }
    for (;;) {
      cursor.SkipBlanksAndLineBreaks();
      // ReadValue is given "," and ")" as the characters that end an unquoted parameter.
      SourceValue value = ReadValue(cursor, u",)");
      CheckParameter(value);
      parsed.parameters.push_back(ReplaceAll(value.text, u"\n", kNewlineMarker));
      cursor.SkipBlanksAndLineBreaks();
      if (cursor.AtEnd()) {
        throw SourceSyntaxError{open, u"unbalanced parenthesis: the parameter list that starts here is never closed"};
      }
      if (cursor.Peek() == u')') {
        cursor.Advance();
        return;
      }
      if (cursor.Peek() != u',') {
        throw SourceSyntaxError{cursor.Line(), u"expected \",\" or \")\" after a parameter, found \"" +
                                                   cursor.RestOfLine() + u"\""};
      }
      cursor.Advance();
    }
  }

  // The comparison ignores case, so "$dollar$" is refused as well.
  static void CheckParameter(const SourceValue& value) {
    // The compiled script writes a lone "$" as one of these markers, so the
    // markers themselves would come back as "$".
    if (EqualsIgnoreCase(value.text, u"$DOLLAR$") || EqualsIgnoreCase(value.text, u"$WILD_DOLLAR$")) {
      throw SourceSyntaxError{value.line, u"the parameter \"" + value.text +
                                              u"\" cannot be carried: the engine reads it as \"$\""};
    }
  }

  PayloadBlock ParsePayloadBlock(SourceCursor& cursor, const SourceUnit& unit) {
    PayloadBlock block;
    block.line = cursor.Line();
    // The folder comes from the reading path, so payload paths resolve against the script file
    // that holds the block, include scripts included.
    block.sourceFolder = FolderOf(unit.path);
    cursor.Advance();  // "{"
    // "{" must be the last thing on its line; directives start on the following line.
    cursor.ExpectLineEnd(u"\"{\"");
    for (;;) {
      if (cursor.AtEnd()) {
        throw SourceSyntaxError{block.line, u"unbalanced brace: the payload block that starts here is never closed"};
      }
      cursor.SkipBlanks();
      if (cursor.AtLineEnd()) {
        cursor.Advance();
        continue;
      }
      if (cursor.Peek() == u'#') {
        cursor.SkipLine();
        continue;
      }
      // "}" closes the block only as the first non-blank character of a line.
      if (cursor.Peek() == u'}') {
        cursor.Advance();
        cursor.ExpectLineEnd(u"\"}\"");
        return block;
      }
      PayloadDirective directive;
      directive.line = cursor.Line();
      // The directive name is the first word up to a blank, lowered, e.g. "From src" gives "from";
      // the rest of the line is read as its value list.
      while (!cursor.AtLineEnd() && cursor.Peek() != u' ' && cursor.Peek() != u'\t') {
        directive.name += LowerUnit(cursor.Peek());
        cursor.Advance();
      }
      directive.values = ReadValueList(cursor);
      cursor.ExpectLineEnd(u"the payload directive");
      block.directives.push_back(std::move(directive));
    }
  }

  void Include(const ParsedLine& includeLine, const SourceUnit& unit) {
    if (includeLine.parameters.empty() || includeLine.parameters[0].empty()) {
      Report(unit.file, includeLine.line, u"Include Script needs the path of the script to include");
      return;
    }
    // The main script is depth 0, so at most kMaxIncludeDepth levels of includes are parsed below
    // it.
    if (unit.depth + 1 > kMaxIncludeDepth) {
      Report(unit.file, includeLine.line, u"include scripts nested too deeply");
      return;
    }
    const Text relative = SlashPath(includeLine.parameters[0]);
    SourceUnit included;
    // Resolved against the including file's folder, e.g. "a/main.txt" with "inc/x.txt" gives
    // "a/inc/x.txt"; an absolute relative path is used as it stands.
    included.path = JoinPath(FolderOf(unit.path), relative);
    included.file = JoinPath(FolderOf(unit.file), relative);
    // The map name is built the same way from the including map name, e.g. "setup.txt" with
    // "inc/x.txt" gives "inc\x.txt".
    included.mapFile = BackslashPath(JoinPath(FolderOf(SlashPath(unit.mapFile)), relative));
    included.depth = unit.depth + 1;
    included.returnVariable = includeLine.parameters.size() > 1 ? includeLine.parameters[1] : Text();

    const Text identity = files_.IdentityOf(included.path);
    // Only files still open are on the stack, so one file included twice one after the other is
    // accepted; only nesting a file inside itself counts as a cycle.
    if (std::find(includeStack_.begin(), includeStack_.end(), identity) != includeStack_.end()) {
      Report(unit.file, includeLine.line, u"include cycle: \"" + relative + u"\" is already being included");
      return;
    }
    const std::optional<std::string> bytes = files_.ReadFile(included.path);
    if (!bytes) {
      Report(unit.file, includeLine.line, u"include script not found: \"" + included.file + u"\"");
      return;
    }
    // The push and pop around ParseUnit keep the stack equal to the current chain of nested
    // includes.
    includeStack_.push_back(identity);
    ParseUnit(included, *bytes);
    includeStack_.pop_back();
  }

  const SourceFiles& files_;
  std::vector<SourceError>& errors_;
  // Identities of the main script and of each include still being parsed, outermost first.
  std::vector<Text> includeStack_;
  ParsedSource result_;
};

}  // namespace

// A fresh parser for each call, so no results or include stack carry over from an earlier parse.
std::optional<ParsedSource> ParseSetupSource(TextView mainPath, const SourceFiles& files, std::vector<SourceError>& errors) {
  return SourceParser(files, errors).Parse(mainPath);
}

}  // namespace quorvex::builder

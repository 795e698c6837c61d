/*
 * Parses the UTF-8 script text into a ScriptImage, section by section from 0 to 13 in fixed order.
 * Each section has zero or more fixed lines followed by a list ended by a line holding only "$".
 * LineCursor hands out lines and throws EScriptReadError for a missing line, an early "$" or a bad
 * number. Section 0 sets the script line count, and sections 1, 3, 6, 11 and 13 must hold exactly
 * that many list lines.
 */
#include "engine/script/script_reader.h"

#include <string>

#include "engine/engine_error.h"

namespace quorvex {
namespace {

// A bounds-checked cursor over the script's lines. Lines end with LF; a CR
// before it belongs to the line ending. Every failure goes through Fail.
class LineCursor {
 public:
  explicit LineCursor(std::string_view bytes) : bytes_(bytes) {
    // A leading UTF-8 byte-order mark is skipped, so it does not become part of the first command.
    if (bytes_.substr(0, 3) == "\xEF\xBB\xBF") bytes_.remove_prefix(3);
  }

  // The next line of section `section` (numbered from 0), which must not be
  // its end marker.
  Text SingleLine(int section) {
    Text line;
    if (!Next(line)) FailIncomplete(section);
    if (line == u"$") Fail("section " + std::to_string(section) + " ends before all of its fixed lines");
    return line;
  }

  // All further lines of a section up to and without its "$" line.
  std::vector<Text> RestOfSection(int section) {
    std::vector<Text> lines;
    Text line;
    for (;;) {
      if (!Next(line)) FailIncomplete(section);
      if (line == u"$") return lines;
      lines.push_back(std::move(line));
    }
  }

  template <typename Integer, typename Parse>
  Integer NumberLine(int section, Parse parse) {
    const Text line = SingleLine(section);
    Integer value = 0;
    // The whole line must parse; the failure message quotes it.
    if (!parse(line, value)) {
      Fail("'" + TextToUtf8(line) + "' in section " + std::to_string(section) + " is not a valid number");
    }
    return value;
  }

  [[noreturn]] static void Fail(const std::string& what) {
    throw EScriptReadError("The setup script is damaged: " + what + ".");
  }

 private:
  bool Next(Text& line) {
    // Past the end there is no further line, which callers turn into an incomplete-section
    // failure.
    if (position_ >= bytes_.size()) return false;
    size_t end = bytes_.find('\n', position_);
    // A last line without LF still counts; next then lies at the end, so the following call
    // returns false.
    const size_t next = end == std::string_view::npos ? bytes_.size() : end + 1;
    if (end == std::string_view::npos) end = bytes_.size();
    // A CR ending the line is dropped, so CRLF and LF files read alike.
    if (end > position_ && bytes_[end - 1] == '\r') --end;
    line = Utf8ToText(bytes_.substr(position_, end - position_));
    position_ = next;
    return true;
  }

  [[noreturn]] static void FailIncomplete(int section) {
    Fail("it ends inside section " + std::to_string(section) + " of " + std::to_string(ScriptImage::kSectionCount));
  }

  std::string_view bytes_;
  size_t position_ = 0;
};

void RequireOneLinePerScriptLine(const std::vector<Text>& lines, size_t lineCount, int section) {
  if (lines.size() != lineCount) {
    LineCursor::Fail("section " + std::to_string(section) + " has " + std::to_string(lines.size()) +
                     " lines for " + std::to_string(lineCount) + " script lines");
  }
}

// A parameter that is "$" alone is written as a marker, since "$" alone ends
// a section.
void DecodeDollarMarkers(std::vector<Text>& parameters) {
  for (Text& item : parameters) {
    // Both marker spellings, in any case, become a single "$" after the section has been read, so
    // they never end a section.
    if (EqualsIgnoreCase(item, u"$WILD_DOLLAR$") || EqualsIgnoreCase(item, u"$DOLLAR$")) item.assign(1, u'$');
  }
}

}  // namespace

ScriptImage ReadScriptImage(std::string_view utf8Script) {
  LineCursor cursor(utf8Script);
  ScriptImage image;

  std::vector<Text> commands = cursor.RestOfSection(0);
  // The command section fixes the line count every per-line section is checked against.
  const size_t lineCount = commands.size();
  image.Commands = HashedTextList(std::move(commands));
  std::vector<Text> lineKeys = cursor.RestOfSection(1);
  RequireOneLinePerScriptLine(lineKeys, lineCount, 1);
  image.LineKeys = HashedTextList(std::move(lineKeys));
  std::vector<Text> parameters = cursor.RestOfSection(2);
  DecodeDollarMarkers(parameters);
  image.ParameterLists.emplace_back(std::move(parameters));
  image.LineFlags = cursor.RestOfSection(3);
  RequireOneLinePerScriptLine(image.LineFlags, lineCount, 3);

  image.ProductCode = cursor.SingleLine(4);
  image.Title = cursor.SingleLine(4);
  image.PluginCommands = HashedTextList(cursor.RestOfSection(4));

  image.Publisher = cursor.SingleLine(5);
  image.Contact = cursor.SingleLine(5);
  image.HelpLink = cursor.SingleLine(5);
  image.UpdateLink = cursor.SingleLine(5);
  image.Comments = cursor.SingleLine(5);
  image.Version = cursor.SingleLine(5);
  image.WebMediaPasswords = cursor.RestOfSection(5);

  image.SourceFolders = cursor.RestOfSection(6);
  RequireOneLinePerScriptLine(image.SourceFolders, lineCount, 6);

  image.SetupKind = cursor.NumberLine<int32_t>(7, ParseInt32);
  image.ComponentPairs = cursor.RestOfSection(7);

  image.RevisionCode = cursor.SingleLine(8);
  image.MediaList = cursor.RestOfSection(8);

  // Only the exact upper-case TRUE shows the language form.
  image.ShowLanguageForm = cursor.SingleLine(9) == u"TRUE";
  image.DefaultLanguage = cursor.SingleLine(9);
  const std::vector<Text> headerPairs = cursor.RestOfSection(9);
  std::vector<Text> headerLines;
  // Header pairs are split into names and line indexes; an odd last item without its index is
  // dropped.
  for (size_t i = 0; i + 1 < headerPairs.size(); i += 2) {
    image.CommandHeaderNames.push_back(headerPairs[i]);
    headerLines.push_back(headerPairs[i + 1]);
  }
  image.CommandHeaderLines = HashedTextList(std::move(headerLines));

  image.Settings = BuildSettings(cursor.RestOfSection(10));

  image.CodePage = cursor.NumberLine<int32_t>(11, ParseInt32);
  image.SourceMap = cursor.RestOfSection(11);
  RequireOneLinePerScriptLine(image.SourceMap, lineCount, 11);

  image.NativeProgressTotal = cursor.NumberLine<int64_t>(12, ParseInt64);
  image.PayloadFileTable = cursor.RestOfSection(12);

  // The include-depth section is the last; anything after its "$" is not read.
  image.IncludeDepths = cursor.RestOfSection(13);
  RequireOneLinePerScriptLine(image.IncludeDepths, lineCount, 13);
  return image;
}

}  // namespace quorvex

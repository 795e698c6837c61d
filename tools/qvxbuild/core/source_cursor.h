// Character-level reading of a script source: the cursor over its text and
// the value syntax shared by every part of the format (bare values, quoted
// values with doubled quotes, value lists).
#pragma once

#include <vector>

#include "platform/text.h"

namespace quorvex::builder {

// Thrown by the readers below and by the parser for a malformed statement;
// the parser records it and goes on with the next line.
struct SourceSyntaxError {
  int line = 0;
  Text message;
};

class SourceCursor {
 public:
  // UTF-8 source bytes; a leading byte-order mark is dropped and CR LF or a
  // lone CR become one line break.
  explicit SourceCursor(std::string_view utf8);

  bool AtEnd() const { return position_ >= text_.size(); }
  bool AtLineEnd() const { return AtEnd() || text_[position_] == u'\n'; }
  char16_t Peek() const { return AtEnd() ? u'\0' : text_[position_]; }
  bool LookingAt(TextView prefix) const { return TextView(text_).substr(position_, prefix.size()) == prefix; }
  int Line() const { return line_; }

  void Advance();
  void Advance(size_t count);
  void SkipBlanks();                // spaces and tabs
  void SkipBlanksAndLineBreaks();
  void SkipLine();                  // to the start of the next line
  // Throws unless only blanks remain on the line; then moves to the next line.
  void ExpectLineEnd(TextView what);
  // The rest of the line (not its line break), untrimmed.
  Text RestOfLine();

 private:
  Text text_;
  size_t position_ = 0;
  int line_ = 1;
};

struct SourceValue {
  Text text;          // line breaks inside a quoted value are "\n"
  bool quoted = false;
  int line = 0;       // where the value starts
};

// One value: blanks before it are skipped. A value that starts with a double
// quote runs to the closing quote ("" stands for one quote) and may span
// lines; only blanks may follow it before a stop character or the line end.
// Any other value runs to a stop character or the line end, trailing blanks
// removed.
SourceValue ReadValue(SourceCursor& cursor, TextView stopCharacters);

// Values separated by "," up to the end of the line (the line end is not
// consumed). An empty line gives no values.
std::vector<SourceValue> ReadValueList(SourceCursor& cursor);

}  // namespace quorvex::builder

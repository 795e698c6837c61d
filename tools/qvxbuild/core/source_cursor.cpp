/*
 * Wraps decoded source text in a cursor that tracks the current line, and builds the value readers
 * on it. ReadValue and ReadValueList leave the cursor on the stop character or line break where
 * they ended.
 */
#include "qvxbuild/core/source_cursor.h"

namespace quorvex::builder {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Example: "a\r\nb\rc" becomes "a\nb\nc", so line counting sees one break per line.
Text NormalizeLineBreaks(TextView text) {
  Text result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      result += u'\n';
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

}  // namespace

SourceCursor::SourceCursor(std::string_view utf8) {
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  text_ = NormalizeLineBreaks(Utf8ToText(utf8));
}

void SourceCursor::Advance() {
  if (AtEnd()) return;
  // The line count rises when the cursor steps past a break, so Line() names the line the cursor
  // is on.
  if (text_[position_] == u'\n') ++line_;
  ++position_;
}

void SourceCursor::Advance(size_t count) {
  for (size_t i = 0; i < count; ++i) Advance();
}

void SourceCursor::SkipBlanks() {
  while (!AtEnd() && IsBlank(Peek())) Advance();
}

void SourceCursor::SkipBlanksAndLineBreaks() {
  while (!AtEnd() && (IsBlank(Peek()) || Peek() == u'\n')) Advance();
}

void SourceCursor::SkipLine() {
  while (!AtLineEnd()) Advance();
  // The final Advance steps over the break; at the end of the text it does nothing.
  Advance();
}

void SourceCursor::ExpectLineEnd(TextView what) {
  SkipBlanks();
  if (!AtLineEnd()) throw SourceSyntaxError{line_, u"unexpected text after " + Text(what) + u": \"" + RestOfLine() + u"\""};
  Advance();
}

Text SourceCursor::RestOfLine() {
  Text rest;
  for (size_t i = position_; i < text_.size() && text_[i] != u'\n'; ++i) rest += text_[i];
  return rest;
}

SourceValue ReadValue(SourceCursor& cursor, TextView stopCharacters) {
  cursor.SkipBlanks();
  SourceValue value;
  value.line = cursor.Line();
  if (cursor.Peek() == u'"') {
    value.quoted = true;
    cursor.Advance();
    for (;;) {
      if (cursor.AtEnd()) {
        throw SourceSyntaxError{value.line, u"unbalanced quote: the quoted value that starts here is never closed"};
      }
      const char16_t c = cursor.Peek();
      cursor.Advance();
      if (c == u'"') {
        // A quote followed by another quote is one literal quote; any other character ends the
        // value. Example: the source "say ""hi""" reads as say "hi".
        if (cursor.Peek() != u'"') break;
        cursor.Advance();
      }
      value.text += c;
    }
    cursor.SkipBlanks();
    if (!cursor.AtLineEnd() && stopCharacters.find(cursor.Peek()) == TextView::npos) {
      throw SourceSyntaxError{cursor.Line(), u"unexpected text after a closing quote: \"" + cursor.RestOfLine() + u"\""};
    }
    return value;
  }
  while (!cursor.AtLineEnd() && stopCharacters.find(cursor.Peek()) == TextView::npos) {
    value.text += cursor.Peek();
    cursor.Advance();
  }
  while (!value.text.empty() && IsBlank(value.text.back())) value.text.pop_back();
  return value;
}

std::vector<SourceValue> ReadValueList(SourceCursor& cursor) {
  std::vector<SourceValue> values;
  cursor.SkipBlanks();
  if (cursor.AtLineEnd()) return values;
  for (;;) {
    values.push_back(ReadValue(cursor, u","));
    // ReadValue stops at a comma or the line end, so "a, ,b" gives a, an empty value and b, and a
    // trailing comma adds an empty last value.
    if (cursor.Peek() != u',') return values;
    cursor.Advance();
  }
}

}  // namespace quorvex::builder

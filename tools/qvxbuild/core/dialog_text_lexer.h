// The tokens of the text form of a dialog definition: names (possibly
// dotted), integers, floats with their type suffix, strings (quoted runs and
// #N character codes written together), and the punctuation of objects,
// sets, lists, collections and binary data.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text.h"

namespace quorvex::builder {

// A fault in a dialog's text, located by line and column (both from 1).
struct DialogTextError {
  int line = 0;
  int column = 0;
  Text message;
};

enum class DialogTokenKind { End, Name, Integer, Float, String, Symbol };

struct DialogToken {
  DialogTokenKind kind = DialogTokenKind::End;
  Text text;              // Name: the name; String: its characters; Float: the number without its suffix
  int64_t integer = 0;    // Integer
  char16_t suffix = 0;    // Float: 0, or 's' (single), 'c' (currency), 'd' (date)
  char16_t symbol = 0;    // Symbol: one of = : [ ] ( ) < > { } , +
  int line = 0;
  int column = 0;
};

class DialogTextLexer {
 public:
  explicit DialogTextLexer(TextView source) : source_(source) {}

  // The next token; throws DialogTextError for text that is no token.
  DialogToken Next();
  // After a "{" token: the bytes of the hexadecimal digits up to the
  // closing "}" (blanks and line breaks between digits are ignored).
  std::string ReadBinary();

  [[noreturn]] void FailHere(Text message) const { throw DialogTextError{line_, Column(), std::move(message)}; }

 private:
  void SkipBlanks();
  DialogToken ReadName(DialogToken token);
  DialogToken ReadNumber(DialogToken token);
  DialogToken ReadString(DialogToken token);
  void ReadQuoted(Text& text);
  void ReadCharacterCode(Text& text);
  bool AtEnd() const { return position_ >= source_.size(); }
  char16_t Peek(size_t ahead = 0) const {
    return position_ + ahead < source_.size() ? source_[position_ + ahead] : u'\0';
  }
  void Advance();
  int Column() const { return static_cast<int>(position_ - lineStart_) + 1; }

  TextView source_;
  size_t position_ = 0;
  size_t lineStart_ = 0;
  int line_ = 1;
};

bool IsDialogNameStart(char16_t unit);
bool IsDialogNamePart(char16_t unit);

}  // namespace quorvex::builder

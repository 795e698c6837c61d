/*
 * Splits a dialog's text, held as UTF-16 units, into tokens on demand. It tracks position, line
 * and line start so every token and every fault carries a line and column counted from 1. Next()
 * skips blanks and chooses a reader by the first unit: names, numbers (decimal, $-hex, floats with
 * an optional s/c/d suffix), strings, or single punctuation marks. ReadBinary is called by the
 * parser directly after a "{" token and reads raw hex digits that are not tokens. Faults throw
 * DialogTextError instead of returning an error token.
 */
#include "qvxbuild/core/dialog_text_lexer.h"

#include <limits>

namespace quorvex::builder {
namespace {

// Every symbol is one unit; anything else that starts no token is an error.
constexpr TextView kSymbols = u"=:[]()<>{},+";
constexpr uint32_t kLastCodePoint = 0x10FFFF;

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }
int HexValue(char16_t unit) {
  if (IsDigit(unit)) return unit - u'0';
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  return -1;
}
// Only ASCII letters are folded, which is all that suffix detection needs.
char16_t Lower(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit; }

Text Quoted(char16_t unit) { return u"\"" + Text(1, unit) + u"\""; }

}  // namespace

bool IsDialogNameStart(char16_t unit) {
  // Every unit from 0x80 up can start a name, so names outside ASCII lex without any tables.
  return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') || unit == u'_' || unit >= 0x80;
}
bool IsDialogNamePart(char16_t unit) { return IsDialogNameStart(unit) || IsDigit(unit); }

DialogToken DialogTextLexer::Next() {
  SkipBlanks();
  DialogToken token;
  token.line = line_;
  token.column = Column();
  if (AtEnd()) return token;
  const char16_t unit = Peek();
  if (IsDialogNameStart(unit)) return ReadName(std::move(token));
  // A minus counts as a sign only directly before a digit or "$"; otherwise it is an unexpected
  // character.
  if (IsDigit(unit) || unit == u'$' || (unit == u'-' && (IsDigit(Peek(1)) || Peek(1) == u'$'))) {
    return ReadNumber(std::move(token));
  }
  if (unit == u'\'' || unit == u'#') return ReadString(std::move(token));
  if (kSymbols.find(unit) != TextView::npos) {
    Advance();
    token.kind = DialogTokenKind::Symbol;
    token.symbol = unit;
    return token;
  }
  // FailHere never returns, so this path needs no token.
  FailHere(u"unexpected character " + Quoted(unit));
}

std::string DialogTextLexer::ReadBinary() {
  std::string bytes;
  // Holds the first nibble of a byte while waiting for its second; -1 means no nibble is waiting.
  int pending = -1;
  for (;;) {
    SkipBlanks();
    if (AtEnd()) FailHere(u"binary data is not closed with \"}\"");
    const char16_t unit = Peek();
    if (unit == u'}') {
      if (pending >= 0) FailHere(u"binary data has an odd number of hexadecimal digits");
      Advance();
      return bytes;
    }
    const int digit = HexValue(unit);
    if (digit < 0) FailHere(u"binary data holds " + Quoted(unit) + u", which is not a hexadecimal digit");
    Advance();
    if (pending < 0) {
      pending = digit;
    } else {
      // The first digit is the high nibble, so "4 A" gives the single byte 0x4A.
      bytes += static_cast<char>(pending * 16 + digit);
      pending = -1;
    }
  }
}

// Every unit at or below the space, control characters included, counts as blank.
void DialogTextLexer::SkipBlanks() {
  while (!AtEnd() && Peek() <= u' ') Advance();
}

void DialogTextLexer::Advance() {
  const char16_t unit = source_[position_++];
  // LF, CR LF and a lone CR each end one line.
  if (unit == u'\n' || (unit == u'\r' && Peek() != u'\n')) {
    ++line_;
    lineStart_ = position_;
  }
}

DialogToken DialogTextLexer::ReadName(DialogToken token) {
  token.kind = DialogTokenKind::Name;
  for (;;) {
    while (IsDialogNamePart(Peek()) && !AtEnd()) {
      token.text += Peek();
      Advance();
    }
    // A dot joins two name parts only when a name start follows it. In "Font.1" the dot stays
    // unread, and the next Next() fails on it.
    if (Peek() != u'.' || !IsDialogNameStart(Peek(1))) return token;
    token.text += u'.';
    Advance();
  }
}

DialogToken DialogTextLexer::ReadNumber(DialogToken token) {
  const bool negative = Peek() == u'-';
  if (negative) Advance();
  token.kind = DialogTokenKind::Integer;
  if (Peek() == u'$') {
    Advance();
    uint64_t magnitude = 0;
    size_t digits = 0;
    for (int digit; (digit = HexValue(Peek())) >= 0; ++digits) {
      // The check comes before the multiply, so the magnitude never passes the int64 maximum.
      // $7FFFFFFFFFFFFFFF is accepted; $8000000000000000 fails at its sixteenth digit.
      if (magnitude > (static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) >> 4)) {
        FailHere(u"the number is too large for a 64-bit integer");
      }
      magnitude = magnitude * 16 + static_cast<uint64_t>(digit);
      Advance();
    }
    if (digits == 0) FailHere(u"\"$\" is not followed by hexadecimal digits");
    if (IsDialogNamePart(Peek())) FailHere(u"a number runs into " + Quoted(Peek()));
    // Hex literals have no float form, so a "." after one fails through the next token.
    token.integer = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return token;
  }

  std::string text = negative ? "-" : "";
  const auto digits = [&] {
    const size_t before = text.size();
    while (IsDigit(Peek())) {
      text += static_cast<char>(Peek());
      Advance();
    }
    return text.size() > before;
  };
  digits();
  bool isFloat = false;
  // "1." does not consume the dot, and the runs-into check below then fails on it.
  if (Peek() == u'.' && IsDigit(Peek(1))) {
    isFloat = true;
    text += '.';
    Advance();
    digits();
  }
  if ((Peek() == u'e' || Peek() == u'E') &&
      (IsDigit(Peek(1)) || ((Peek(1) == u'+' || Peek(1) == u'-') && IsDigit(Peek(2))))) {
    isFloat = true;
    // The exponent letter is always stored as 'E', which ParseCurrency looks for.
    text += 'E';
    Advance();
    if (Peek() == u'+' || Peek() == u'-') {
      text += static_cast<char>(Peek());
      Advance();
    }
    digits();
  }
  const char16_t suffix = Lower(Peek());
  // A suffix counts only when no name part follows it. "12d" is a date, but in "12days" the "d" is
  // not a suffix and the number runs into it.
  if ((suffix == u's' || suffix == u'c' || suffix == u'd') && !IsDialogNamePart(Peek(1))) {
    isFloat = true;
    token.suffix = suffix;
    Advance();
  }
  // A number must end at a non-name unit, so "12px" and "1.2.3" are errors and not two tokens.
  if (IsDialogNamePart(Peek()) || Peek() == u'.') FailHere(u"a number runs into " + Quoted(Peek()));
  if (isFloat) {
    token.kind = DialogTokenKind::Float;
    token.text = AsciiText(text);
    return token;
  }
  // Decimal integers: the magnitude may reach 2^63 only with a minus sign.
  const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
  uint64_t magnitude = 0;
  for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
    const auto digit = static_cast<uint64_t>(text[i] - '0');
    // This check keeps magnitude*10+digit within limit. "-9223372036854775808" passes, and the
    // same digits without a minus fail at the last digit.
    if (magnitude > (limit - digit) / 10) {
      // The error points at the start of the number, not at the digit that overflowed.
      throw DialogTextError{token.line, token.column, u"the integer " + AsciiText(text) + u" does not fit 64 bits"};
    }
    magnitude = magnitude * 10 + digit;
  }
  // The unsigned subtraction lets a magnitude of 2^63 become the most negative int64.
  token.integer = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return token;
}

DialogToken DialogTextLexer::ReadString(DialogToken token) {
  token.kind = DialogTokenKind::String;
  // Quoted runs and character codes written together make one string.
  while (Peek() == u'\'' || Peek() == u'#') {
    if (Peek() == u'\'') {
      ReadQuoted(token.text);
    } else {
      ReadCharacterCode(token.text);
    }
  }
  return token;
}

void DialogTextLexer::ReadQuoted(Text& text) {
  Advance();  // the opening quote
  for (;;) {
    if (AtEnd() || Peek() == u'\n' || Peek() == u'\r') FailHere(u"a string is not closed before the end of the line");
    if (Peek() == u'\'') {
      Advance();
      // A doubled quote falls through and appends one quote, so 'it''s' reads as it's.
      if (Peek() != u'\'') return;
    }
    text += Peek();
    Advance();
  }
}

void DialogTextLexer::ReadCharacterCode(Text& text) {
  Advance();  // "#"
  const bool hex = Peek() == u'$';
  if (hex) Advance();
  uint32_t code = 0;
  size_t digits = 0;
  for (;; ++digits) {
    const int digit = hex ? HexValue(Peek()) : (IsDigit(Peek()) ? Peek() - u'0' : -1);
    if (digit < 0) break;
    code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    // The check runs after each digit, so a long run of digits fails before the code can wrap.
    if (code > kLastCodePoint) FailHere(u"a character code above " + IntToText(kLastCodePoint));
    Advance();
  }
  if (digits == 0) FailHere(u"\"#\" is not followed by a character code");
  // Codes above 0xFFFF become surrogate pairs. #$1F600 gives 0xD83D 0xDE00 (0xF600 split into 0x3D
  // and 0x200).
  if (code > 0xFFFF) {
    code -= 0x10000;
    text += static_cast<char16_t>(0xD800 + (code >> 10));
    text += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
  } else {
    text += static_cast<char16_t>(code);
  }
}

}  // namespace quorvex::builder

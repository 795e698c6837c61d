// Input masks of mask edits ("EditMask": the mask, then optionally ";" and
// whether literals are saved, then ";" and the blank character). In the mask
// L/l letter, A/a letter or digit, C/c any character, 0/9 digit, # digit or
// sign (upper case: required, lower case and 9 and #: optional); > and <
// turn what follows to upper or lower case, <> stops that; \ makes the next
// character literal; ! is accepted and changes nothing here; every other
// character is a literal that the edit shows and the user types over.
//
// The edit always shows every position: literals, typed characters, and the
// blank character where nothing was typed yet. Typing overwrites one
// position and moves on past literals.
#pragma once

#include <vector>

#include "platform/text.h"

namespace quorvex {

struct MaskPosition {
  enum class Accepts { Literal, Letter, LetterOrDigit, Any, Digit, DigitOrSign };
  Accepts accepts = Accepts::Literal;
  bool required = false;
  int caseChange = 0;  // 1 upper, -1 lower
  char16_t literal = 0;
};

struct EditMask {
  std::vector<MaskPosition> positions;
  char16_t blank = u'_';

  bool empty() const { return positions.empty(); }
};

EditMask ParseEditMask(TextView editMask);

// The edit's text for a value: a value already shaped like the mask (as the
// variable holds it) is taken position by position; otherwise its
// characters fill the open positions in order, literals in the value that
// stand where the mask has them being skipped. What does not fit is dropped.
Text MaskedText(const EditMask& mask, TextView value);
// What the variable receives: the text with its literals, open positions as
// spaces, trailing spaces removed; "" when nothing was typed.
Text MaskedValue(const EditMask& mask, TextView shown);

// Typing into the shown text at the caret: the character (case changed as
// the mask says) goes into the first open position at or after the caret,
// and the caret moves past it and past the literals that follow. False,
// with nothing changed, when the character does not fit there or the mask
// is full.
bool TypeIntoMask(const EditMask& mask, Text& shown, size_t& caret, char16_t character);
// Backspace: the open position before the caret becomes blank and takes the
// caret. Delete: the open positions in [from, to) (or at from, when empty)
// become blank.
void EraseBeforeCaret(const EditMask& mask, Text& shown, size_t& caret);
void EraseRange(const EditMask& mask, Text& shown, size_t from, size_t to);
// The first open position at or after from; positions.size() when none.
size_t NextOpenPosition(const EditMask& mask, size_t from);

}  // namespace quorvex

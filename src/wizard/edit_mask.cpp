/*
 * Parses a mask string into one MaskPosition per shown character. It converts between a variable's
 * value and the edit's text, and applies typing and erasing to that text. The shown text has one
 * character per position, and functions that index it stop at shown.size(). Each position has an
 * Accepts kind; Literal positions are never typed into.
 */
#include "wizard/edit_mask.h"

#include <algorithm>

namespace quorvex {
namespace {

// Everything at or above 0xC0 except 0xD7 and 0xF7 counts as a letter.
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Changes case only for ASCII letters, which differ by 32.
char16_t ChangeCase(char16_t c, int caseChange) {
  if (caseChange > 0 && c >= u'a' && c <= u'z') return c - 32;
  if (caseChange < 0 && c >= u'A' && c <= u'Z') return c + 32;
  return c;
}

// The character as the position takes it, or 0 when it does not fit.
char16_t Fit(const MaskPosition& position, char16_t c) {
  using A = MaskPosition::Accepts;
  bool fits = false;
  switch (position.accepts) {
    // Returning 0 also means "does not fit", so NUL can never be placed.
    case A::Literal: return 0;
    case A::Letter: fits = IsLetter(c); break;
    case A::LetterOrDigit: fits = IsLetter(c) || IsDigit(c); break;
    // Any rejects control characters below 0x20.
    case A::Any: fits = c >= 0x20; break;
    case A::Digit: fits = IsDigit(c); break;
    case A::DigitOrSign: fits = IsDigit(c) || c == u'+' || c == u'-'; break;
  }
  return fits ? ChangeCase(c, position.caseChange) : 0;
}

bool IsOpen(const EditMask& mask, size_t at) {
  return at < mask.positions.size() && mask.positions[at].accepts != MaskPosition::Accepts::Literal;
}

}  // namespace

EditMask ParseEditMask(TextView editMask) {
  EditMask mask;
  using A = MaskPosition::Accepts;
  // A case change stays in force for all following positions until another >, < or <> appears.
  int caseChange = 0;
  size_t i = 0;
  for (; i < editMask.size(); ++i) {
    const char16_t c = editMask[i];
    if (c == u';') break;
    MaskPosition position;
    position.caseChange = caseChange;
    switch (c) {
      case u'!': continue;
      case u'>': caseChange = 1; continue;
      case u'<':
        if (i + 1 < editMask.size() && editMask[i + 1] == u'>') {
          caseChange = 0;
          ++i;
        } else {
          caseChange = -1;
        }
        continue;
      case u'\\':
        // A backslash at the very end adds no position.
        if (i + 1 >= editMask.size()) continue;
        position.literal = editMask[++i];
        break;
      case u'L': case u'l': position.accepts = A::Letter; position.required = c == u'L'; break;
      case u'A': case u'a': position.accepts = A::LetterOrDigit; position.required = c == u'A'; break;
      case u'C': case u'c': position.accepts = A::Any; position.required = c == u'C'; break;
      case u'0': case u'9': position.accepts = A::Digit; position.required = c == u'0'; break;
      case u'#': position.accepts = A::DigitOrSign; break;
      default: position.literal = c; break;
    }
    mask.positions.push_back(position);
  }
  // ";1;_": whether literals are saved (the variable always gets them), then the blank.
  const size_t blankField = editMask.find(u';', i + 1);
  // The loop stops at the first ';', and blankField is the next ';'. For "00/00;1;_", i is 5,
  // blankField is 7 and the blank is '_'; without a second ';' or a character after it, '_' stays
  // the blank.
  if (i < editMask.size() && blankField != TextView::npos && blankField + 1 < editMask.size()) {
    mask.blank = editMask[blankField + 1];
  }
  return mask;
}

Text MaskedText(const EditMask& mask, TextView value) {
  Text shown;
  for (const MaskPosition& position : mask.positions) {
    shown += position.accepts == MaskPosition::Accepts::Literal ? position.literal : mask.blank;
  }
  // A value of the mask's own shape: its literals where the mask has them.
  bool shaped = value.size() <= shown.size() && !value.empty();
  for (size_t at = 0; shaped && at < value.size(); ++at) {
    if (!IsOpen(mask, at) && value[at] != mask.positions[at].literal) shaped = false;
  }
  size_t at = 0, read = 0;
  while (read < value.size() && at < mask.positions.size()) {
    const char16_t c = value[read];
    if (!IsOpen(mask, at)) {
      if (c == mask.positions[at].literal) ++read;
      ++at;
      continue;
    }
    // In a shaped value a space or blank leaves its position blank, which keeps later characters
    // aligned.
    if (shaped && (c == u' ' || c == mask.blank)) {
      ++read;
      ++at;
      continue;
    }
    ++read;
    if (const char16_t fitted = Fit(mask.positions[at], c)) {
      shown[at++] = fitted;
    } else if (shaped) {
      ++at;
    }
  }
  return shown;
}

Text MaskedValue(const EditMask& mask, TextView shown) {
  Text value;
  bool typed = false;
  for (size_t at = 0; at < mask.positions.size(); ++at) {
    // Positions beyond the shown text count as blank.
    const char16_t c = at < shown.size() ? shown[at] : mask.blank;
    if (IsOpen(mask, at)) {
      const bool blank = c == mask.blank || c == u' ';
      typed = typed || !blank;
      value += blank ? u' ' : c;
    } else {
      value += mask.positions[at].literal;
    }
  }
  // The result is "" when no open position holds a character, even though literals were written.
  // With "00/00", "1_/__" gives "1 /".
  if (!typed) return {};
  while (!value.empty() && value.back() == u' ') value.pop_back();
  return value;
}

size_t NextOpenPosition(const EditMask& mask, size_t from) {
  while (from < mask.positions.size() && !IsOpen(mask, from)) ++from;
  return from;
}

bool TypeIntoMask(const EditMask& mask, Text& shown, size_t& caret, char16_t character) {
  // A caret on a literal moves to the next open position.
  const size_t at = NextOpenPosition(mask, caret);
  if (at >= mask.positions.size() || at >= shown.size()) return false;
  const char16_t fitted = Fit(mask.positions[at], character);
  if (fitted == 0) return false;
  shown[at] = fitted;
  caret = at + 1;
  while (caret < mask.positions.size() && !IsOpen(mask, caret)) ++caret;
  return true;
}

void EraseBeforeCaret(const EditMask& mask, Text& shown, size_t& caret) {
  // With no open position before the caret, nothing changes.
  size_t at = std::min(caret, shown.size());
  while (at > 0) {
    --at;
    if (IsOpen(mask, at)) {
      shown[at] = mask.blank;
      caret = at;
      return;
    }
  }
}

void EraseRange(const EditMask& mask, Text& shown, size_t from, size_t to) {
  // With an empty or reversed range the end is set one past the next open position. From the
  // literal at 2 of "00/00", position 3 is cleared.
  if (to <= from) to = NextOpenPosition(mask, from) + 1;
  for (size_t at = from; at < to && at < shown.size(); ++at) {
    if (IsOpen(mask, at)) shown[at] = mask.blank;
  }
}

}  // namespace quorvex

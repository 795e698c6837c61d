/*
 * Evaluates a line's condition. Parameters 1 to 4 give the subject, the operator code, the
 * comparison text and the negate flag, and the subject and comparison are localised first when
 * translation keys exist. Code "5" only tests whether the named variable exists. Every other code
 * expands the variable's value and the comparison text and passes both to CompareOperands, which
 * compares versions for "6", numbers when both sides parse as 32-bit integers, and text otherwise.
 */
#include "engine/conditions.h"

#include "engine/engine_error.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

bool Contains(TextView text, TextView part) { return text.find(part) != TextView::npos; }

bool CompareTexts(TextView left, char16_t code, TextView right) {
  switch (code) {
    case u'0': return left == right;
    case u'1': return Contains(left, right);
    case u'2': return left.compare(right) > 0;  // ordinal on UTF-16 code units
    case u'3': return FindIgnoreCase(left, right) != TextView::npos;
    case u'4': return EqualsIgnoreCase(left, right);
    default: return false;
  }
}

// For numbers, codes 1, 3 and 4 fall back to equality: left "12" and right "2" under code 1 are
// true as text (contains) but false here, since 12 != 2.
bool CompareIntegers(int32_t left, char16_t code, int32_t right) {
  switch (code) {
    case u'0':
    case u'1':
    case u'3':
    case u'4': return left == right;
    case u'2': return left > right;
    default: return false;
  }
}

// The variable a condition names: NAME of a $NAME$ text, else the text.
Text NamedVariable(TextView parameter) {
  Text name = VariableNameOf(parameter);
  return name.empty() ? Text(parameter) : name;
}

}  // namespace

bool EvaluateCondition(const CommandContext& context) {
  Text subject = context.Parameter(1);
  const Text operatorCode = context.Parameter(2);
  Text comparison = context.Parameter(3);
  const bool negate = IsTrue(context.Parameter(4));

  const TTranslationLists& translations = context.engine.translations;
  if (!translations.keys.Empty()) {
    subject = LocalizeValue(subject, context.lineKey, 1, context.image.Settings, translations);
    comparison = LocalizeValue(comparison, context.lineKey, 2, context.image.Settings, translations);
  }

  bool result;
  if (operatorCode == u"5") {
    result = VariableExists(NamedVariable(subject));
  } else {
    const Text left = ExpandVariables(GetVariable(NamedVariable(subject)));
    const Text right = ExpandVariables(comparison);
    result = CompareOperands(left, operatorCode, right);
  }
  // Negation flips the outcome, so with the flag set a true comparison returns false.
  return result != negate;
}

bool CompareOperands(TextView left, TextView operatorCode, TextView right) {
  if (operatorCode.size() != 1) return false;
  const char16_t code = operatorCode[0];
  if (code == u'6') return VersionIsGreater(left, right);
  int32_t leftNumber = 0;
  int32_t rightNumber = 0;
  if (ParseInt32(left, leftNumber) && ParseInt32(right, rightNumber)) {
    return CompareIntegers(leftNumber, code, rightNumber);
  }
  return CompareTexts(left, code, right);
}

VersionParts ParseVersion(TextView version) {
  VersionParts parts{};
  TextView rest = version;
  // The first three parts end at a "."; the fourth is whatever remains.
  for (size_t part = 0; part < 3; ++part) {
    const size_t dot = rest.find(u'.');
    if (dot == TextView::npos) {
      if (!ParseInt32(rest, parts[part])) parts[part] = 0;
      return parts;
    }
    if (!ParseInt32(rest.substr(0, dot), parts[part])) throw EConvertError::NotAnInteger(rest.substr(0, dot));
    rest = rest.substr(dot + 1);
  }
  if (!ParseInt32(rest, parts[3])) parts[3] = 0;
  return parts;
}

// std::array compares element by element, so 1.10 beats 1.9 because 10 > 9 in the second part.
bool VersionIsGreater(TextView left, TextView right) { return ParseVersion(left) > ParseVersion(right); }

}  // namespace quorvex

// The value conventions shared by all commands: booleans, line breaks carried
// as "$NEWLINE$", path expansion, variable references, comma-text
// normalisation and the translation of parameter values.
#pragma once

#include <vector>

#include "engine/hashed_text_list.h"
#include "platform/text.h"

namespace quorvex {

class BuildSettings;

inline constexpr TextView kNewlineMarker = u"$NEWLINE$";
inline constexpr TextView kNotExistingMarker = u"$ZARPNX$";
inline constexpr TextView kSpaceSafeMarker = u"$SPACE_SAFE$";

// True for "TRUE" in any letter case and for "-1".
bool IsTrue(TextView text);
TextView BoolText(bool flag);

// ExpandVariables, then doubled backslashes made single; a leading "\\" (a
// UNC prefix) survives.
Text ExpandPath(TextView text);
// NAME when text is exactly "$NAME$", else "".
Text VariableNameOf(TextView text);
// The expanded value of the variable named NAME or $NAME$, or "$ZARPNX$" when
// it does not exist.
Text GetExpandedVariable(TextView text);
Text NewlinesToText(TextView text);
Text TextToNewlines(TextView text);
// Re-writes comma text in canonical quoting while keeping spaces inside items.
Text NormalizeCommaText(TextView text);

// The translation lists of the active setup language: parallel lists of
// translation keys, original values and translated values.
struct TTranslationLists {
  HashedTextList keys;
  std::vector<Text> originals;
  std::vector<Text> translated;
};

// The translation key of "Localization Variable" values brackets the name.
Text LocalizationVariableKey(TextView variableName);

// The translated value of the offset-th translatable parameter (from 1) of the
// line whose translation key is key, honouring the #LOCMODE# build setting.
Text LocalizeValue(TextView value, TextView key, int offset, const BuildSettings& settings,
                   const TTranslationLists& lists);

}  // namespace quorvex

/*
 * Helpers that commands share for reading and writing values, built on the variable store, comma
 * text and build settings. They interpret boolean text, carry line breaks as a marker, expand
 * paths and variable references, and look up translated parameter values.
 */
#include "engine/value_helpers.h"

#include "engine/comma_text.h"
#include "engine/script/build_settings.h"
#include "engine/variables.h"

namespace quorvex {

// Any other text is false, including "1" and "yes".
bool IsTrue(TextView text) { return text == u"-1" || EqualsIgnoreCase(text, u"TRUE"); }

TextView BoolText(bool flag) { return flag ? u"TRUE" : u"FALSE"; }

Text ExpandPath(TextView text) {
  const Text expanded = ExpandVariables(text);
  // For example, "C:\a\\b" becomes "C:\a\b".
  Text result = ReplaceAll(expanded, u"\\\\", u"\\");
  // The leading pair of a UNC path collapses to one backslash above, so one is put back:
  // "\\srv\\\\d" gives "\\srv\d".
  if (expanded.size() >= 2 && expanded[0] == u'\\' && expanded[1] == u'\\') result.insert(0, 1, u'\\');
  return result;
}

Text VariableNameOf(TextView text) {
  // Even "$$" fails here, because its empty name is treated the same as no reference.
  if (text.size() < 2 || text.front() != u'$' || text.back() != u'$') return Text();
  const TextView name = text.substr(1, text.size() - 2);
  return name.find(u'$') == TextView::npos ? Text(name) : Text();
}

Text GetExpandedVariable(TextView text) {
  const Text referenced = VariableNameOf(text);
  // When the text is not a "$NAME$" reference, the text itself is taken as the name.
  const TextView name = referenced.empty() ? text : TextView(referenced);
  Text value;
  // The marker lets callers tell a missing variable from one that is set to "".
  if (!Variables().TryGetItem(name, value)) return Text(kNotExistingMarker);
  return ExpandVariables(value);
}

Text NewlinesToText(TextView text) { return ReplaceAll(text, u"\r\n", kNewlineMarker); }

Text TextToNewlines(TextView text) { return ReplaceAllIgnoreCase(text, kNewlineMarker, u"\r\n"); }

Text NormalizeCommaText(TextView text) {
  // Spaces are swapped for a marker before decoding so that they come back inside their items.
  std::vector<Text> items = DecodeCommaText(ReplaceAll(text, u" ", kSpaceSafeMarker));
  for (Text& item : items) item = ReplaceAll(item, kSpaceSafeMarker, u" ");
  return EncodeCommaText(items);
}

// For example, the name X gives the key "RIRAVUVU$X$RIRAVUVU".
Text LocalizationVariableKey(TextView variableName) { return u"RIRAVUVU$" + Text(variableName) + u"$RIRAVUVU"; }

Text LocalizeValue(TextView value, TextView key, int offset, const BuildSettings& settings,
                   const TTranslationLists& lists) {
  const Text mode = settings.ExpandSettings(u"#LOCMODE#");
  // An unchanged "#LOCMODE#" means the setting is not defined.
  const bool modeDefined = mode != u"#LOCMODE#";
  const bool isVariableKey =
      key.find(u"RIRAVUVU$") != TextView::npos && key.find(u"$RIRAVUVU") != TextView::npos;
  // With VARSONLY, only keys built by LocalizationVariableKey are translated.
  if (modeDefined && !mode.empty() && EqualsIgnoreCase(mode, u"VARSONLY") && !isVariableKey) return Text(value);

  const int keyIndex = lists.keys.IndexOf(key);
  if (keyIndex < 0 || offset < 1) return Text(value);
  // The parameters of a line occupy consecutive entries from its key: key index 10 with offset 2
  // gives entry 11.
  const size_t entry = static_cast<size_t>(keyIndex) + static_cast<size_t>(offset) - 1;
  if (entry >= lists.originals.size() || entry >= lists.translated.size()) return Text(value);
  const bool newOnly = !modeDefined || EqualsIgnoreCase(mode, u"NEWONLY");
  // When the mode is undefined or NEWONLY, a value that differs from the original is kept as it
  // is.
  if (newOnly && value != lists.originals[entry]) return Text(value);
  return settings.ExpandSettings(lists.translated[entry]);
}

}  // namespace quorvex

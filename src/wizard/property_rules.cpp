/*
 * Turns rule lines into PropertyRule records and applies them through a RuleSubject. CutAt cuts
 * each line at fixed separators in a fixed order. Values are resolved only when their rule runs,
 * so a rule sees what earlier rules set.
 */
#include "wizard/property_rules.h"

namespace quorvex {
namespace {

constexpr TextView kThen = u")  THEN  ";
constexpr TextView kAssign = u" := ";

// The text of rest up to separator (all of it when absent), and rest moves
// past the separator.
Text CutAt(TextView& rest, TextView separator) {
  const size_t at = rest.find(separator);
  if (at == TextView::npos) {
    Text part(rest);
    rest = {};
    return part;
  }
  Text part(rest.substr(0, at));
  rest.remove_prefix(at + separator.size());
  return part;
}

// Splits at the first dot. "1.5" asks for control "1" and property "5", and stays literal when no
// such property exists.
Text Resolve(const Text& value, const RuleSubject& subject) {
  const size_t dot = value.find(u'.');
  if (dot == Text::npos) return value;
  const std::optional<Text> current =
      subject.PropertyText(TextView(value).substr(0, dot), TextView(value).substr(dot + 1));
  return current ? *current : value;
}

}  // namespace

PropertyRule ParsePropertyRule(TextView line) {
  PropertyRule rule;
  // The first four characters, the "IF (" of a rule, are dropped without being checked, and
  // kThen's leading ")" closes the parenthesis. A line of four characters or fewer leaves nothing
  // to cut.
  TextView rest = line.size() > 4 ? line.substr(4) : TextView();
  // " <> " anywhere in the line decides the operator, and is looked for first.
  rule.negated = line.find(u" <> ") != TextView::npos;
  rule.component = CutAt(rest, u".");
  rule.property = CutAt(rest, rule.negated ? TextView(u" <> ") : TextView(u" = "));
  rule.value = CutAt(rest, kThen);
  rule.targetComponent = CutAt(rest, u".");
  rule.targetProperty = CutAt(rest, kAssign);
  rule.targetValue = CutAt(rest, u";");
  return rule;
}

std::vector<PropertyRule> ParsePropertyRules(TextView fileText) {
  std::vector<PropertyRule> rules;
  while (!fileText.empty()) {
    size_t end = fileText.find(u'\n');
    TextView line = fileText.substr(0, end);
    fileText = end == TextView::npos ? TextView() : fileText.substr(end + 1);
    // Strips the carriage return of a CRLF ending and a byte order mark, which may begin any line.
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == u'\uFEFF') line.remove_prefix(1);
    if (line.find_first_not_of(u" \t") == TextView::npos) continue;
    rules.push_back(ParsePropertyRule(line));
  }
  return rules;
}

void ApplyPropertyRules(const std::vector<PropertyRule>& rules, RuleSubject& subject) {
  for (const PropertyRule& rule : rules) {
    const Text expected = Resolve(rule.value, subject);
    const Text current = subject.PropertyText(rule.component, rule.property).value_or(Text());
    const bool equal = current == expected;
    // With " = ", an unequal value skips the rule; with " <> ", an equal one does. A missing
    // property compares as empty text.
    if (equal == rule.negated) continue;
    subject.SetPropertyText(rule.targetComponent, rule.targetProperty, Resolve(rule.targetValue, subject));
  }
}

}  // namespace quorvex

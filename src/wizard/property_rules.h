// The property rules a dialog carries beside its definition ("<file>.qvxf"):
// one rule a line, "IF (Agree.Checked = True)  THEN  Next.Enabled := True;".
// Reading them is plain text work; evaluating them needs the page, which
// answers through RuleSubject.
#pragma once

#include <optional>
#include <vector>

#include "platform/text.h"

namespace quorvex {

struct PropertyRule {
  Text component;
  Text property;
  bool negated = false;  // " <> " instead of " = "
  Text value;
  Text targetComponent;
  Text targetProperty;
  Text targetValue;

  bool operator==(const PropertyRule&) const = default;
};

// Cuts one line at its separators, in order; a line that lacks a separator
// is cut as far as the separators go (the missing parts stay empty).
PropertyRule ParsePropertyRule(TextView line);

// The rules of a rules file's text (UTF-8 already decoded), one a line;
// blank lines are skipped.
std::vector<PropertyRule> ParsePropertyRules(TextView fileText);

// What the rules read and write: properties of the page's controls as text.
class RuleSubject {
 public:
  virtual ~RuleSubject() = default;
  // The property's current value as text, or nothing when the control or
  // the property does not exist (names compared without regard to case).
  virtual std::optional<Text> PropertyText(TextView component, TextView property) const = 0;
  // Sets the property from text; false when there is no such control or
  // property, or the text is not a value of it.
  virtual bool SetPropertyText(TextView component, TextView property, TextView value) = 0;
};

// Evaluates every rule once, in order: when the first property's current
// value equals the (resolved) value (" = ") or differs from it (" <> "), the
// second property is set to the (resolved) second value. A value written
// "Control.Property" stands for that property's current value when such a
// control and property exist, otherwise it is taken literally.
void ApplyPropertyRules(const std::vector<PropertyRule>& rules, RuleSubject& subject);

}  // namespace quorvex

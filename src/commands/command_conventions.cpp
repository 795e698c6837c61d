/*
 * Holds the parameter readers and result-variable helpers shared by commands. Every reader starts
 * from context.Parameter(n) and differs only in what follows: nothing, variable expansion, path
 * expansion, translation then expansion, a truth test, or an integer parse. There are two naming
 * schemes. OutputName and StoreOutput upper-case the name and set the variable. DeclareOutput and
 * StoreDeclaredOutput create it when missing, then assign under the name as written.
 */
#include "commands/command_conventions.h"

#include "commands/command_services.h"
#include "engine/engine_error.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"

namespace quorvex {

Text RawParameter(const CommandContext& context, int n) { return context.Parameter(n); }

Text ExpandedParameter(const CommandContext& context, int n) { return ExpandVariables(context.Parameter(n)); }

Text PathParameter(const CommandContext& context, int n) { return ExpandPath(context.Parameter(n)); }

Text LocalizedParameter(const CommandContext& context, int n, int offset) {
  Text value = context.Parameter(n);
  if (LocalizationActive()) {
    // Translation comes before expansion, so variable references inside a translated text are
    // expanded too.
    value = LocalizeValue(value, context.lineKey, offset, context.image.Settings, context.engine.translations);
  }
  return ExpandVariables(value);
}

bool FlagParameter(const CommandContext& context, int n) { return IsTrue(context.Parameter(n)); }

int32_t NumberParameter(const CommandContext& context, int n) {
  const Text text = context.Parameter(n);
  int32_t value = 0;
  // A text ParseInt32 rejects throws with that text instead of yielding 0.
  if (!ParseInt32(text, value)) throw EConvertError::NotAnInteger(text);
  return value;
}

int64_t Number64Parameter(const CommandContext& context, int n) {
  const Text text = context.Parameter(n);
  int64_t value = 0;
  if (!ParseInt64(text, value)) throw EConvertError::NotAnInteger(text);
  return value;
}

bool LocalizationActive() { return !GetVariable(u"LANGUAGE").empty(); }

Text OriginOf(const CommandContext& context) { return Text(context.command) + u" Action"; }

Text OutputName(TextView parameterText) {
  const Text referenced = VariableNameOf(parameterText);
  // "$Result$" gives RESULT through its referenced name; a plain "res" gives RES.
  return UpperText(referenced.empty() ? parameterText : TextView(referenced));
}

void StoreOutput(TextView parameterText, TextView value, TextView origin) {
  SetVariable(OutputName(parameterText), value, origin);
}

void DeclareOutput(TextView name) {
  // Created with an empty origin; an existing variable keeps its value.
  if (!name.empty() && !VariableExists(name)) SetVariable(UpperText(name), u"", u"");
}

void StoreDeclaredOutput(TextView name, TextView value, TextView origin) {
  if (name.empty()) return;
  DeclareOutput(name);
  // AssignVariable gets the name as written, after DeclareOutput has made sure the variable
  // exists.
  AssignVariable(name, value, origin);
}

void CreateWhenMissing(TextView name, TextView origin) {
  // Like DeclareOutput, except that the creation records origin.
  if (!name.empty() && !VariableExists(name)) SetVariable(UpperText(name), u"", origin);
}

CommandSystem& SystemOf(const CommandContext& context) {
  // Require receives a description of the missing service for its failure.
  return context.engine.services.Require<CommandSystem>(u"machine service for the command " + Text(context.command));
}

Text JoinLines(const std::vector<Text>& lines) {
  Text joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The marker goes only between lines: ["a","b"] gives "a$NEWLINE$b", a single line comes back
    // unchanged, and no lines give "".
    if (i > 0) joined += kNewlineMarker;
    joined += lines[i];
  }
  return joined;
}

}  // namespace quorvex

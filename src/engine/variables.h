// The engine-level variable helpers every command uses, over the process-wide
// variable store, and the command-line lists that protect variables given as
// NAME=VALUE (in silent runs) or NAME:VALUE (always) from script assignments.
#pragma once

#include <utility>
#include <vector>

#include "engine/variable_manager.h"
#include "platform/text.h"

namespace quorvex {

// Origins that let command-line values through the protection.
inline constexpr TextView kOriginInjectOverride = u"Inject Override Command Line";
inline constexpr TextView kOriginInjectOverrideEx = u"Inject Override Command Line Ex";

// NAME=VALUE and NAME:VALUE arguments, NAME upper-cased, in command-line order.
struct TCommandLineLists {
  std::vector<std::pair<Text, Text>> equalsList;
  std::vector<std::pair<Text, Text>> colonList;
};

// The process-wide objects. The store exists before any other engine code
// runs; the lists are filled once by the entry, before the runner starts.
TVariableManager& Variables();
TCommandLineLists& CommandLineLists();

Text GetVariable(TextView name);
bool VariableExists(TextView name);
// The standard way for commands to write a variable: a value that is exactly a
// reference to the variable itself stores "".
void SetVariable(TextView name, TextView value, TextView origin);
// Assignment that honours the command-line protection.
void AssignVariable(TextView name, TextView value, TextView origin);
void DeleteVariable(TextView name);
Text ExpandVariables(TextView text);
Text ExpandVariablesQuoted(TextView text);
// All variables as comma text of name, value, name, value ... in table order.
Text GetAllAsText();
// Stores each name, value pair of a comma text as it is (no protection); an
// odd last item is ignored.
void SetAllFromText(TextView text);
void ClearAll();

}  // namespace quorvex

// The conventions every command follows: how it reads a parameter (raw,
// expanded, path, localised, flag, number), how it names its result variables
// (output name or declared output) and the origin it writes them with.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/command_context.h"
#include "platform/text.h"

namespace quorvex {

class CommandSystem;

// Parameter forms. n counts from 1; an absent parameter reads as "".
Text RawParameter(const CommandContext& context, int n);
Text ExpandedParameter(const CommandContext& context, int n);
Text PathParameter(const CommandContext& context, int n);
// Translated for the active setup language (line key; offset counts the
// line's translatable parameters from 1), then expanded.
Text LocalizedParameter(const CommandContext& context, int n, int offset = 1);
bool FlagParameter(const CommandContext& context, int n);
// A number parameter that is not a decimal integer is a malformed script
// value: EConvertError.
int32_t NumberParameter(const CommandContext& context, int n);
int64_t Number64Parameter(const CommandContext& context, int n);

// Translation applies while a setup language is active (LANGUAGE not empty).
bool LocalizationActive();

// The command name followed by " Action": the origin of the command's writes.
Text OriginOf(const CommandContext& context);

// Output name: the NAME of a $NAME$ text, otherwise the text itself,
// upper-cased. StoreOutput writes value there with SetVariable.
Text OutputName(TextView parameterText);
void StoreOutput(TextView parameterText, TextView value, TextView origin);

// Declared output: the text as written names the variable, which is created
// empty when missing; StoreDeclaredOutput then writes with AssignVariable.
// An empty name declares nothing and stores nothing.
void DeclareOutput(TextView name);
void StoreDeclaredOutput(TextView name, TextView value, TextView origin);

// Creates the variable empty (upper-cased name) when it does not exist.
void CreateWhenMissing(TextView name, TextView origin);

// The machine services the engine installed; running a system-backed command
// without them is an internal fault (EEngineError).
CommandSystem& SystemOf(const CommandContext& context);

// Lines of a multi-line result joined with "$NEWLINE$".
Text JoinLines(const std::vector<Text>& lines);

}  // namespace quorvex

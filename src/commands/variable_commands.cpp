/*
 * Implements the variable commands. Set Variable splits a persistence marker off the name, follows
 * a variable reference, then creates and assigns the variable. A few special names also act on the
 * engine: NATIVE_LOGGING is checked against the log before it is assigned, while ABORT,
 * ZARP_TIMEOUT, PROGRESS and PROGRESSTEXT act after assignment. The other commands read the
 * environment or create a temporary file inside the file-system view, and store the text in an
 * output variable.
 */
#include "commands/variable_commands.h"

#include <algorithm>

#include "commands/command_conventions.h"
#include "commands/command_services.h"
#include "engine/busy_scope.h"
#include "engine/engine_error.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

constexpr TextView kSetVariableOrigin = u"Set Variable Action";
// The text after this marker in the name parameter decides whether the variable is remembered as
// persisted. Only an exact "TRUE" does so.
constexpr TextView kPersistMarker = u"$ZARP$ZARP$";

// A new NATIVE_LOGGING base first flushes what the old log collected; a base
// whose files cannot be used switches logging off instead. Switching logging
// off flushes the pending entries.
Text PrepareNativeLogging(EngineState& engine, TextView name, Text value) {
  // Only NATIVE_LOGGING with a changed value goes on. Without a NativeLogControl service, the
  // value passes through unchanged.
  if (!EqualsIgnoreCase(name, u"NATIVE_LOGGING") || value == GetVariable(name)) return value;
  NativeLogControl* nativeLog = engine.services.Find<NativeLogControl>();
  if (nativeLog == nullptr) return value;
  NativeLogControl& log = *nativeLog;
  // An empty value flushes the log. A "FALSE" value, in any case, is returned without touching the
  // log.
  if (value.empty()) {
    log.FlushNativeLog();
  } else if (!EqualsIgnoreCase(value, u"FALSE")) {
    // A base the log cannot use turns into "", so the variable is assigned empty instead of the
    // rejected value.
    if (!log.LogSetUsable(value)) return Text();
    if (log.HasPendingEntries()) log.FlushNativeLog();
  }
  return value;
}

// Adds the name only once. A name already listed in another letter case is not added again.
void RememberPersisted(EngineState& engine, TextView name) {
  auto& names = engine.persistedVariables;
  const bool known = std::any_of(names.begin(), names.end(), [&](const Text& n) { return EqualsIgnoreCase(n, name); });
  if (!known) names.emplace_back(name);
}

void RefreshProgress(EngineState& engine) {
  const Text positionText = GetVariable(u"PROGRESS");
  int32_t position = 0;
  // A PROGRESS that is not an integer raises EConvertError, even when it was PROGRESSTEXT that
  // changed.
  if (!ParseInt32(positionText, position)) throw EConvertError::NotAnInteger(positionText);
  // Out-of-range positions are pinned to the limits: -5 becomes 0 and 150 becomes 100.
  position = std::clamp(position, 0, 100);
  BusyScope busy(engine);
  if (auto* progress = engine.services.Find<ProgressControl>()) {
    progress->RefreshProgress(position, GetVariable(u"PROGRESSTEXT"));
  }
}

// Variables whose assignment also drives the engine.
void ApplySpecialVariable(EngineState& engine, TextView name, TextView value) {
  if (EqualsIgnoreCase(name, u"ABORT")) {
    // The origin is the engine's own spelling of this "trick" (setting ABORT
    // cancels) and is kept letter for letter: origins are compared as exact
    // texts (the command-line protection does), and logs and tools written
    // against earlier engines look for this one.
    AssignVariable(u"ZARP_IsCancelled", value, u"Set Variable Tricke");
  } else if (EqualsIgnoreCase(name, u"ZARP_TIMEOUT")) {
    int32_t seconds = 0;
    // A value that is not an integer sets the timeout to 10 seconds.
    engine.downloadTimeoutSeconds = ParseInt32(value, seconds) ? seconds : 10;
  } else if (EqualsIgnoreCase(name, u"PROGRESS") || EqualsIgnoreCase(name, u"PROGRESSTEXT")) {
    RefreshProgress(engine);
  }
}

}  // namespace

void RunSetVariable(CommandContext& context) {
  EngineState& engine = context.engine;
  Text value = LocalizedParameter(context, 2);

  Text name = RawParameter(context, 1);
  bool persist = false;
  if (const size_t marker = name.find(kPersistMarker); marker != Text::npos) {
    // Example: "Counter$ZARP$ZARP$TRUE" gives the name "Counter" and persists it. Any other suffix
    // is still cut off, but the variable is not persisted.
    persist = TextView(name).substr(marker + kPersistMarker.size()) == u"TRUE";
    name.resize(marker);
  }
  // A non-empty VariableNameOf result replaces the name, so the referenced variable is the one
  // set.
  if (Text referenced = VariableNameOf(name); !referenced.empty()) name = std::move(referenced);

  CreateWhenMissing(name, kSetVariableOrigin);
  // Assignment comes after this check, so the check compares against the variable's old value.
  value = PrepareNativeLogging(engine, name, std::move(value));
  AssignVariable(name, value, kSetVariableOrigin);
  if (persist) RememberPersisted(engine, name);
  // The special names act on the value just assigned, which is "" when logging rejected a base.
  ApplySpecialVariable(engine, name, value);
}

void RunLocalizationVariable(CommandContext& context) {
  const Text parameter = RawParameter(context, 1);
  const Text referenced = VariableNameOf(parameter);
  const Text name = referenced.empty() ? parameter : referenced;
  const Text origin = OriginOf(context);
  CreateWhenMissing(name, origin);

  Text value = RawParameter(context, 2);
  // Without active localization, the raw parameter is only expanded and then stored.
  if (LocalizationActive()) {
    value = LocalizeValue(value, LocalizationVariableKey(name), 1, context.image.Settings, context.engine.translations);
  }
  // Unlike Set Variable, this command stores the name upper-cased.
  AssignVariable(UpperText(name), ExpandVariables(value), origin);
}

void RunGetEnvironment(CommandContext& context) {
  const Text name = ExpandedParameter(context, 1);
  CommandSystem& system = SystemOf(context);
  Text result;
  {
    const auto view = system.EnterFileSystemView(context.engine);
    // An empty name lists every environment entry, one per line. Otherwise the name is wrapped in
    // % signs and expanded, so "TEMP" yields the value of TEMP.
    result = name.empty() ? JoinLines(system.EnvironmentEntries())
                          : system.ExpandEnvironment(u"%" + name + u"%");
  }
  StoreOutput(RawParameter(context, 2), result, OriginOf(context));
}

void RunGetTemporaryFile(CommandContext& context) {
  CommandSystem& system = SystemOf(context);
  Text path;
  {
    const auto view = system.EnterFileSystemView(context.engine);
    // The file is created in the engine's temporary folder, as seen through the view, with the
    // prefix "qvx". An empty folder lets the system choose.
    path = system.CreateTemporaryFile(view->Path(context.engine.temporaryFolder), u"qvx");
  }
  StoreOutput(RawParameter(context, 1), path, OriginOf(context));
}

}  // namespace quorvex

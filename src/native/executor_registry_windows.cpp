/*
 * Carries out "Write Registry": the block names a root (with an optional remote computer), a key,
 * a value name, data and a type, and ValueOfType turns data and type into the bytes to store. The
 * write runs through RunSystemStep. Unless the block is permanent, it carries an undo element that
 * restores the earlier value or deletes the new one. A root that is unknown or cannot be connected
 * is reported as a failed step and nothing is written. WriteRegistryStep lets other executors run
 * the same action nested.
 */
#include "native/executor_registry_windows.h"

#include <optional>

#include "commands/connected_root_windows.h"
#include "commands/registry_target.h"
#include "native/executor_text.h"
#include "native/executor_windows_support.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// The failure code for INTEGER data that does not parse or lies outside the 32-bit range.
constexpr uint32_t kNotAnIntegerCode = 1700;

// The value a "Write Registry" type name makes of the data; nothing for a
// type the engine does not know (the step is then skipped in silence).
struct ValueToWrite {
  // Empty with errorCode 0 is the unknown-type case; empty with a code is a failure reported
  // through the retry loop.
  std::optional<StoredValue> value;
  uint32_t errorCode = 0;
};

// existing is the value read during the current attempt; only APPEND and PREPEND look at it.
ValueToWrite ValueOfType(TextView type, TextView data, const std::optional<StoredValue>& existing) {
  if (type == u"STRING") return {StoredValue{REG_SZ, StringValueBytes(data)}};
  if (type == u"EXPANDSTRING") return {StoredValue{REG_EXPAND_SZ, StringValueBytes(data)}};
  if (type == u"INTEGER") {
    int64_t number = 0;
    // Accepts INT32_MIN through UINT32_MAX, so signed and unsigned texts both fit; the cast below
    // wraps negatives, so -1 becomes 0xFFFFFFFF.
    if (!ParseInt64(data, number) || number < INT32_MIN || number > UINT32_MAX) {
      return {std::nullopt, kNotAnIntegerCode};
    }
    const auto word = static_cast<uint32_t>(number);
    // Stored low byte first: 258 gives the bytes 02 01 00 00.
    return {StoredValue{REG_DWORD, {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                                    static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)}}};
  }
  if (type == u"APPEND" || type == u"PREPEND") {
    std::vector<Text> items;
    // An existing value of another type is not merged: the result then holds only the new item.
    if (existing && existing->type == REG_MULTI_SZ) items = MultiStringItems(existing->data);
    if (type == u"APPEND") {
      items.emplace_back(data);
    } else {
      items.emplace(items.begin(), data);
    }
    return {StoredValue{REG_MULTI_SZ, MultiStringBytes(items)}};
  }
  if (type == u"BINARY") return {StoredValue{REG_BINARY, HexPairsToBytes(data)}};
  return {std::nullopt, 0};
}

}  // namespace

bool ExecuteWriteRegistry(ExecutorHost& host, const std::vector<Text>& fields) {
  const bool permanent = EqualsIgnoreCase(FieldAt(fields, 0), u"TRUE");
  const RegistryTarget target = SplitRegistryTarget(FieldAt(fields, 1));
  const Text key = RegistryKeyName(FieldAt(fields, 2));
  const Text valueName = FieldAt(fields, 3);
  const Text data = FieldAt(fields, 4);
  const Text type = FieldAt(fields, 5);

  const std::optional<RegistryRoot> root = ParseRegistryRoot(target.first);
  // CurrentConfig is refused just like a root that does not parse.
  const bool knownRoot = root && *root != RegistryRoot::CurrentConfig;
  // For a refused root the messages show the root text as given.
  const TextView rootName = knownRoot ? RootName(*root) : TextView(target.first);
  const Text stepText = RegistryStepText(rootName, key, valueName, data);
  if (!host.NativeProgress(stepText, 512)) return false;
  if (!knownRoot) {
    // The refusal still goes through the retry loop, so the user may continue (the action returns
    // true) or abort (false).
    SystemStep refused{[] { return StepAttempt::Failure(ERROR_INVALID_PARAMETER); }, stepText};
    return RunSystemStep(host, refused) != StepOutcome::Aborted;
  }

  const RegistryKeyPath path{*root, RemoteComputerName(target.first, target.computer), key};
  const ConnectedRoot connected(path);
  if (!connected.Connected()) {
    SystemStep unreachable{[] { return StepAttempt::Failure(ERROR_BAD_NETPATH); }, stepText};
    return RunSystemStep(host, unreachable) != StepOutcome::Aborted;
  }
  const HKEY rootKey = connected.Get();
  const REGSAM view = RegistryViewFlag(host.Bitness());

  SystemStep write{[&] {
                     // The current value is read inside the attempt, so each retry rereads it for
                     // APPEND and PREPEND.
                     const ValueToWrite value = ValueOfType(type, data, ReadStoredValue(rootKey, key, valueName, view));
                     // An unknown type fails with code 0, which the retry loop passes over at once
                     // without asking.
                     if (!value.value) return StepAttempt::Failure(value.errorCode);
                     const LONG error = WriteStoredValue(rootKey, key, valueName, *value.value, view);
                     return error == ERROR_SUCCESS ? StepAttempt::Success() : StepAttempt::Failure(error);
                   },
                   stepText};
  // The earlier state is read here, before RunSystemStep runs the write, so the undo element holds
  // the value as it was and not as written.
  if (!permanent) {
    // A value that was there is put back as it was; a new one is deleted
    // with the keys this write creates.
    if (std::optional<StoredValue> before = ReadStoredValue(rootKey, key, valueName, view)) {
      write.undo = RestoreRegistryValue{*root, path.computer, key, valueName, before->type, std::move(before->data)};
    } else {
      write.undo = DeleteRegistryValue{
          *root, path.computer, key, valueName,
          MissingKeys(key, [&](const Text& candidate) { return KeyExists(rootKey, candidate, view); })};
    }
  }

  StepOutcome outcome = StepOutcome::Failed;
  {
    // The override lasts only for this block and ends once the step's outcome is known.
    const KeyOverrideScope overridden(rootKey, key, view);
    outcome = RunSystemStep(host, write);
  }
  if (outcome == StepOutcome::Aborted) return false;
  // Only a Done step is logged; a Failed one still returns true, so the action goes on.
  if (outcome == StepOutcome::Done) {
    host.WriteLogLine(u"        < " + EndingWithBackslash(rootName) + EndingWithBackslash(key) + valueName + data +
                      u" >");
  }
  return true;
}

// Builds the six fields in ExecuteWriteRegistry's order, with "TRUE" or "FALSE" first and the type
// last.
bool WriteRegistryStep(ExecutorHost& host, TextView rootDigit, TextView key, bool permanent, TextView valueName,
                       TextView data, TextView type) {
  return host.ExecuteNested(u"Write Registry", {permanent ? Text(u"TRUE") : Text(u"FALSE"), Text(rootDigit),
                                                Text(key), Text(valueName), Text(data), Text(type)});
}

}  // namespace quorvex

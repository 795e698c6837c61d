// Undoing "Write Registry": deleting a value it created with the keys it
// created, or writing back the value it replaced.
#include <optional>

#include "commands/connected_root_windows.h"
#include "native/executor_retry.h"
#include "native/executor_text.h"
#include "native/executor_windows_support.h"
#include "native/undo_steps_windows.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// The remote computer of an element: only HKEY_LOCAL_MACHINE and HKEY_USERS
// are reached on another computer, named with two leading backslashes.
RegistryKeyPath ElementPath(RegistryRoot root, TextView computer, TextView key) {
  Text name;
  if (!computer.empty() && (root == RegistryRoot::LocalMachine || root == RegistryRoot::Users)) {
    name = computer.starts_with(u"\\\\") ? Text(computer) : u"\\\\" + Text(computer);
  }
  return RegistryKeyPath{root, name, Text(key)};
}

// The value an element names, as the execution log and messages show it.
Text ValueObject(RegistryRoot root, TextView key, TextView valueName) {
  return WithTrailingBackslash(RootName(root)) + WithTrailingBackslash(key) + Text(valueName);
}

// The element's computer cannot be reached: the step fails as the error
// policy says.
UndoStepResult UnreachableComputer(ExecutorHost& host, const Text& object) {
  return {AsUndoOutcome(RunSystemStep(host, SystemStep{[] { return StepAttempt::Failure(ERROR_BAD_NETPATH); }, object})),
          Text()};
}

// Deletes the keys the write created, deepest first, while each is empty:
// the first that holds anything ends the list.
UndoOutcome DeleteCreatedKeys(ExecutorHost& host, HKEY root, RegistryRoot rootId,
                              const std::vector<Text>& createdKeys, REGSAM view) {
  UndoOutcome result = UndoOutcome::Done;
  for (const Text& key : createdKeys) {
    if (!KeyExists(root, key, view)) continue;
    if (!KeyIsEmpty(root, key, view)) break;
    const Text object = WithTrailingBackslash(RootName(rootId)) + key;
    StepOutcome outcome = StepOutcome::Done;
    {
      const KeyOverrideScope overridden(root, key, view);
      outcome = RunSystemStep(host, SystemStep{[&] {
                                                 const LONG error = RegDeleteKeyExW(root, Wide(key), view, 0);
                                                 return error == ERROR_SUCCESS ? StepAttempt::Success()
                                                                               : StepAttempt::Failure(error);
                                               },
                                               object, [&] { return !KeyExists(root, key, view); }});
    }
    if (outcome == StepOutcome::Done) host.WriteLogLine(u"          < " + object + u" >");
    result = Worse(result, AsUndoOutcome(outcome));
    if (outcome != StepOutcome::Done) break;
  }
  return result;
}

}  // namespace

UndoStepResult UndoDeleteRegistryValue(ExecutorHost& host, const DeleteRegistryValue& element) {
  const RegistryKeyPath path = ElementPath(element.root, element.computer, element.key);
  const ConnectedRoot connected(path);
  const Text object = ValueObject(element.root, element.key, element.valueName);
  if (!connected.Connected()) return UnreachableComputer(host, object);
  const HKEY root = connected.Get();
  const REGSAM view = RegistryViewFlag(host.Bitness());

  UndoOutcome result = UndoOutcome::Done;
  // A value that is already gone needs nothing and leaves no line.
  if (ReadStoredValue(root, element.key, element.valueName, view)) {
    StepOutcome outcome = StepOutcome::Done;
    {
      const KeyOverrideScope overridden(root, element.key, view);
      outcome = RunSystemStep(
          host, SystemStep{[&] {
                             const LONG error = DeleteStoredValue(root, element.key, element.valueName, view);
                             return error == ERROR_SUCCESS ? StepAttempt::Success() : StepAttempt::Failure(error);
                           },
                           object, [&] { return !ReadStoredValue(root, element.key, element.valueName, view); }});
    }
    if (outcome == StepOutcome::Done) host.WriteLogLine(u"          < " + object + u" >");
    result = AsUndoOutcome(outcome);
    if (result == UndoOutcome::Abort) return {result, Text()};
  }
  return {Worse(result, DeleteCreatedKeys(host, root, element.root, element.createdKeys, view)), Text()};
}

UndoStepResult UndoRestoreRegistryValue(ExecutorHost& host, const RestoreRegistryValue& element) {
  const RegistryKeyPath path = ElementPath(element.root, element.computer, element.key);
  const ConnectedRoot connected(path);
  const Text object = ValueObject(element.root, element.key, element.valueName);
  if (!connected.Connected()) return UnreachableComputer(host, object);
  const HKEY root = connected.Get();
  const REGSAM view = RegistryViewFlag(host.Bitness());
  const StoredValue before{element.type, element.data};
  StepOutcome outcome = StepOutcome::Done;
  {
    const KeyOverrideScope overridden(root, element.key, view);
    outcome = RunSystemStep(host, SystemStep{[&] {
                                               const LONG error =
                                                   WriteStoredValue(root, element.key, element.valueName, before, view);
                                               return error == ERROR_SUCCESS ? StepAttempt::Success()
                                                                             : StepAttempt::Failure(error);
                                             },
                                             object});
  }
  if (outcome == StepOutcome::Done) host.WriteLogLine(u"          < " + object + u" >");
  return {AsUndoOutcome(outcome), Text()};
}

}  // namespace quorvex

/*
 * Implements the service actions: installing a service after copying its program from the payload,
 * and starting, stopping or deleting one and changing its start type. It also sets one optional
 * configuration item, or the failure actions. Each call into the service manager runs through
 * RunSystemStep, so an Aborted outcome ends the action with false, while a Failed one lets it go
 * on or end with true. OpenManager and OpenService supply the handles that the later steps use.
 * The "[~]" marker serves both as a list separator and as the value that empties a text setting.
 */
#include "native/executor_services_windows.h"

#include <algorithm>

#include "commands/machine_facts_windows.h"
#include "engine/comma_text.h"
#include "engine/value_helpers.h"
#include "native/executor_registry_windows.h"
#include "native/executor_text.h"
#include "native/executor_windows_support.h"
#include "native/file_copy_windows.h"
#include "native/payload_files.h"
#include "native/service_control_windows.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// Separates the items of the dependency and privilege fields; as a whole field, TextSetting reads
// it as "empty this text".
constexpr TextView kClearSetting = u"[~]";

// The service's key below the registry root; the Description value is written there.
Text ServicesKey(const Text& name) { return u"SYSTEM\\CurrentControlSet\\Services\\" + name; }

// The items of text between the separators (empty items kept).
std::vector<Text> SplitText(const Text& text, TextView separator) {
  // An empty text gives one empty item, and "a[~][~]b" gives "a", "", "b".
  std::vector<Text> items;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != Text::npos; start = at + separator.size()) {
    items.push_back(text.substr(start, at - start));
  }
  // Pushed after the loop, so a trailing separator leaves a final empty item.
  items.push_back(text.substr(start));
  return items;
}

int32_t NumberOf(const Text& text) {
  // value starts at 0 and ParseInt32's result is ignored, so callers get whatever the parse left
  // in value.
  int32_t value = 0;
  ParseInt32(text, value);
  return value;
}

// The service manager and one service, opened with full access through the
// retry loop.
struct OpenedService {
  ServiceHandle manager;
  ServiceHandle service;
  // Done only when both handles opened; otherwise the outcome of the step that stopped, with the
  // later handle left empty.
  StepOutcome outcome = StepOutcome::Done;
};

// The manager is assigned through the reference, so the handle opened by the last attempt stays
// with the caller.
StepOutcome OpenManager(ExecutorHost& host, const Text& objectText, ServiceHandle& manager) {
  return RunSystemStep(host, SystemStep{[&] {
                                          manager = ServiceHandle(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
                                          return manager ? StepAttempt::Success() : StepAttempt::Failure(GetLastError());
                                        },
                                        objectText});
}

OpenedService OpenService(ExecutorHost& host, const Text& name, const Text& objectText) {
  OpenedService opened;
  opened.outcome = OpenManager(host, objectText, opened.manager);
  // A manager that could not be opened leaves the service unopened and passes its outcome on.
  if (opened.outcome != StepOutcome::Done) return opened;
  opened.outcome = RunSystemStep(host, SystemStep{[&] {
                                                    opened.service = ServiceHandle(
                                                        OpenServiceW(opened.manager.Get(), Wide(name), SERVICE_ALL_ACCESS));
                                                    return opened.service ? StepAttempt::Success()
                                                                          : StepAttempt::Failure(GetLastError());
                                                  },
                                                  objectText});
  return opened;
}

bool WindowsVistaOrLater(ExecutorHost& host) {
  // True for version 6.0 and later, as read through the host's registry view.
  return AtLeast(ReadOsFacts(RegistryViewFlag(host.Bitness())), 6, 0);
}

// A wait for a pending service that the user can cancel: each poll reports
// no progress and sees a stop request.
std::function<bool()> ProgressKeepsGoing(ExecutorHost& host) {
  // Captures host by reference, so the function must not be used after host is gone.
  return [&host] { return host.NativeProgress(u"$IGNORE$", 0); };
}

// 0 is success; any other code is a failure reported with the system's text.
StepAttempt AsAttempt(uint32_t error) { return error == 0 ? StepAttempt::Success() : StepAttempt::Failure(error); }

// "[~]" clears a text setting, an empty field leaves it, anything else sets it.
std::optional<std::wstring> TextSetting(const Text& field) {
  // Empty gives no value (a null pointer, setting left as it is); "[~]" gives an empty text, which
  // clears it.
  if (field.empty()) return std::nullopt;
  if (field == kClearSetting) return std::wstring();
  return WideCopy(field);
}

constexpr TextView kFailureActionsNotKept = u"The service manager did not keep the failure actions.";

// Whether the service manager now holds the actions just set: a manager
// that accepts them without keeping them must not pass for one that does.
bool FailureActionsKept(SC_HANDLE service, const SERVICE_FAILURE_ACTIONSW& wanted) {
  if (wanted.cActions == 0) return true;  // no actions given: they stay as they were
  DWORD needed = 0;
  // The first call only asks for the size; the buffer is at least the struct's size, so the cast
  // below stays in bounds when needed comes back 0.
  QueryServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, nullptr, 0, &needed);
  std::vector<BYTE> buffer(std::max<DWORD>(needed, sizeof(SERVICE_FAILURE_ACTIONSW)));
  if (!QueryServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, buffer.data(), static_cast<DWORD>(buffer.size()),
                            &needed)) {
    return false;
  }
  const auto* kept = reinterpret_cast<const SERVICE_FAILURE_ACTIONSW*>(buffer.data());
  // Compares the count, the reset period and each action's type and delay; the reboot message and
  // command are not compared.
  if (kept->cActions != wanted.cActions || kept->dwResetPeriod != wanted.dwResetPeriod) return false;
  for (DWORD i = 0; i < kept->cActions; ++i) {
    if (kept->lpsaActions[i].Type != wanted.lpsaActions[i].Type || kept->lpsaActions[i].Delay != wanted.lpsaActions[i].Delay) {
      return false;
    }
  }
  return true;
}

// Case is ignored; any other name, the empty one included, gives SC_ACTION_NONE.
SC_ACTION_TYPE FailureActionType(const Text& name) {
  if (EqualsIgnoreCase(name, u"Restart the service")) return SC_ACTION_RESTART;
  if (EqualsIgnoreCase(name, u"Restart the computer")) return SC_ACTION_REBOOT;
  if (EqualsIgnoreCase(name, u"Run a program")) return SC_ACTION_RUN_COMMAND;
  return SC_ACTION_NONE;
}

}  // namespace

// Builds the double-null list CreateServiceW takes: "Tcpip[~]+NetGroup" gives
// L"Tcpip\0+NetGroup\0\0". Services come before groups whatever the input order, and an empty
// field gives only the final null.
std::wstring ServiceDependencies(TextView field) {
  std::vector<Text> services;
  std::vector<Text> groups;
  for (Text item : SplitText(Text(field), kClearSetting)) {
    // "$NULL$" becomes "~" before the empty check, so such an item is kept.
    item = ReplaceAll(item, u"$NULL$", u"~");
    if (item.empty()) continue;
    // Any '+' marks a group, and every '+' is removed before the one prefix is added back below.
    if (item.find(u'+') != Text::npos) {
      groups.push_back(ReplaceAll(item, u"+", u""));
    } else {
      services.push_back(item);
    }
  }
  std::wstring list;
  for (const Text& service : services) list += WideCopy(service) + L'\0';
  for (const Text& group : groups) list += L'+' + WideCopy(group) + L'\0';
  list += L'\0';
  return list;
}

bool ExecuteInstallService(ExecutorHost& host, const std::vector<Text>& fields) {
  host.SetByteProgress(true);
  const Text name = FieldAt(fields, 1);
  const Text displayName = FieldAt(fields, 2);
  const Text description = FieldAt(fields, 3);
  const Text targetFolder = FieldAt(fields, 6);
  const PayloadFileTable& table =
      host.Engine().services.Require<PayloadFileTable>(u"payload file table for \"Install Service\"");
  const Text sourceFolder = WithTrailingBackslash(host.SourceFolder());

  Text program;
  bool lastInstalled = false;
  // Field 0 names the payload group; each of its files is copied under its own name into the
  // target folder.
  for (const PayloadFile& file : PayloadGroup(table.Entries(), FieldAt(fields, 0))) {
    const Text fileName = PayloadFileName(file.relativePath);
    const CommonCopyResult copy = CommonCopy(host, sourceFolder + file.relativePath, targetFolder, fileName, {});
    if (copy.aborted) return false;
    // Only the last file counts: program is its path, and lastInstalled is its result. An empty
    // group leaves lastInstalled false, so no service is created.
    lastInstalled = copy.installed;
    program = WithTrailingBackslash(targetFolder) + fileName;
  }
  // Without its program in place the service is not created.
  if (!lastInstalled) return true;

  const Text objectText = name + u", " + displayName + u", " + description;
  if (!host.NativeProgress(objectText, 0)) return false;

  // Field 7 "0" gives its own process, anything else a shared one; field 8 adds the interactive
  // flag.
  DWORD serviceType = FieldAt(fields, 7) == u"0" ? SERVICE_WIN32_OWN_PROCESS : SERVICE_WIN32_SHARE_PROCESS;
  if (IsTrue(FieldAt(fields, 8))) serviceType |= SERVICE_INTERACTIVE_PROCESS;
  const Text startField = FieldAt(fields, 9);
  // "0" is auto start and "1" demand start; anything else disables the service. The error control
  // below maps "0", "1" and the rest in the same way.
  const DWORD startType = startField == u"0" ? SERVICE_AUTO_START : startField == u"1" ? SERVICE_DEMAND_START : SERVICE_DISABLED;
  const Text errorField = FieldAt(fields, 10);
  const DWORD errorControl =
      errorField == u"0" ? SERVICE_ERROR_IGNORE : errorField == u"1" ? SERVICE_ERROR_NORMAL : SERVICE_ERROR_SEVERE;
  const Text arguments = FieldAt(fields, 13);
  // The program path is quoted, and arguments follow after one space only when given.
  const Text commandLine = u"\"" + program + u"\"" + (arguments.empty() ? Text() : u" " + arguments);
  const std::wstring dependencies = ServiceDependencies(FieldAt(fields, 5));
  const Text account = FieldAt(fields, 11);
  const Text password = FieldAt(fields, 12);

  ServiceHandle manager;
  const StepOutcome opened = OpenManager(host, objectText, manager);
  if (opened == StepOutcome::Aborted) return false;
  // The manager could not be opened and the answer was Continue: the action ends true without a
  // service.
  if (opened == StepOutcome::Failed) return true;

  // The undo element is logged once the service exists, and only when this
  // action created it: a service of the same name that was there before
  // (the creation fails) is never deleted by a rollback.
  const StepOutcome created = RunSystemStep(
      host, SystemStep{[&] {
                         ServiceHandle service(CreateServiceW(
                             manager.Get(), Wide(name), Wide(displayName), SERVICE_ALL_ACCESS, serviceType, startType,
                             errorControl, Wide(commandLine), nullptr, nullptr, dependencies.c_str(),
                             account.empty() ? nullptr : Wide(account), password.empty() ? nullptr : Wide(password)));
                         if (!service) return StepAttempt::Failure(GetLastError());
                         if (!host.LogUndo(DeleteService{name})) {
                           // Not logged, so not kept: no rollback could remove it.
                           ::DeleteService(service.Get());
                           return StepAttempt::Failure(kUndoLogFailedCode);
                         }
                         return StepAttempt::Success();
                       },
                       objectText});
  if (created == StepOutcome::Aborted) return false;
  // The creation failed and the answer was Continue, so no description is written and no log line
  // appears.
  if (created == StepOutcome::Failed) return true;

  // Runs a nested non-permanent Write Registry under root digit "2", so the description gets its
  // own undo element; a false result there ends this action.
  if (!description.empty() &&
      !WriteRegistryStep(host, u"2", ServicesKey(name), false, u"Description", description, u"STRING")) {
    return false;
  }
  host.WriteLogLine(u"        < " + objectText + u" >");
  return true;
}

bool ExecuteControlService(ExecutorHost& host, const std::vector<Text>& fields) {
  const Text name = FieldAt(fields, 0);
  const Text arguments = FieldAt(fields, 1);
  // 0 starts the service, 1 stops it, and 2 stops it and then deletes it; "5" gives 2.
  const int32_t operation = NumberOf(FieldAt(fields, 2)) % 3;
  const bool wait = IsTrue(FieldAt(fields, 3));
  // Only 10, 20 and 30 change the start type below; any other value leaves it.
  const int32_t startType = NumberOf(FieldAt(fields, 4));
  const Text objectText = name + u", " + arguments;
  if (!host.NativeProgress(objectText, 0)) return false;

  OpenedService opened = OpenService(host, name, objectText);
  if (opened.outcome == StepOutcome::Aborted) return false;
  if (opened.outcome == StepOutcome::Failed) return true;
  const SC_HANDLE service = opened.service.Get();

  StepOutcome outcome = StepOutcome::Done;
  if (operation == 0) {
    outcome = RunSystemStep(host, SystemStep{[&] {
                                               const std::wstring argument = WideCopy(arguments);
                                               const wchar_t* argumentList[] = {argument.c_str()};
                                               // The arguments go in as one string, not split. A
                                               // service that is already running counts as started,
                                               // so a retry after a start that went through is not
                                               // an error.
                                               if (!StartServiceW(service, arguments.empty() ? 0 : 1,
                                                                  arguments.empty() ? nullptr : argumentList) &&
                                                   GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) {
                                                 return StepAttempt::Failure(GetLastError());
                                               }
                                               if (!wait) return StepAttempt::Success();
                                               const PendingWaitResult started =
                                                   WaitWhilePending(service, SERVICE_START_PENDING, ProgressKeepsGoing(host));
                                               return AsAttempt(started.error);
                                             },
                                             objectText});
  } else {
    outcome = RunSystemStep(host, SystemStep{[&] {
                                               // With wait, StopServiceAndWait does the stop;
                                               // without it, a stop request is sent, and a service
                                               // that is not running counts as stopped.
                                               if (wait) return AsAttempt(StopServiceAndWait(service, ProgressKeepsGoing(host)));
                                               SERVICE_STATUS status{};
                                               if (!ControlService(service, SERVICE_CONTROL_STOP, &status) &&
                                                   GetLastError() != ERROR_SERVICE_NOT_ACTIVE) {
                                                 return StepAttempt::Failure(GetLastError());
                                               }
                                               return StepAttempt::Success();
                                             },
                                             objectText});
    // The delete only follows a stop that is Done; a stop answered with Continue skips it. A
    // service already marked for deletion counts as deleted.
    if (outcome == StepOutcome::Done && operation == 2) {
      outcome = RunSystemStep(host, SystemStep{[&] {
                                                 if (::DeleteService(service) || GetLastError() == ERROR_SERVICE_MARKED_FOR_DELETE) {
                                                   return StepAttempt::Success();
                                                 }
                                                 return StepAttempt::Failure(GetLastError());
                                               },
                                               objectText});
    }
  }
  // A Failed operation goes on: the start type is still changed and the log line still written.
  if (outcome == StepOutcome::Aborted) return false;

  if (startType == 10 || startType == 20 || startType == 30) {
    // 10 maps to auto start, 20 to demand start and 30 to disabled; SERVICE_NO_CHANGE leaves every
    // other setting.
    const DWORD newStart = startType == 10 ? SERVICE_AUTO_START : startType == 20 ? SERVICE_DEMAND_START : SERVICE_DISABLED;
    const StepOutcome changed = RunSystemStep(
        host, SystemStep{[&] {
                           return ChangeServiceConfigW(service, SERVICE_NO_CHANGE, newStart, SERVICE_NO_CHANGE, nullptr,
                                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
                                      ? StepAttempt::Success()
                                      : StepAttempt::Failure(GetLastError());
                         },
                         objectText});
    if (changed == StepOutcome::Aborted) return false;
  }
  host.WriteLogLine(u"        < " + objectText + u" >");
  return true;
}

bool ExecuteConfigureService(ExecutorHost& host, const std::vector<Text>& fields) {
  // Before that version the action ends with false, with no progress, no message and no change.
  if (!WindowsVistaOrLater(host)) return false;
  const Text name = FieldAt(fields, 0);
  const Text setting = FieldAt(fields, 1);
  const Text numberA = FieldAt(fields, 2);
  const Text numberB = FieldAt(fields, 3);
  const Text text = FieldAt(fields, 4);
  if (!host.NativeProgress(name + u"...", 0)) return false;
  const Text objectText = name + u", " + setting + u", " + numberA + u", " + numberB + u", " + text;
  OpenedService opened = OpenService(host, name, objectText);
  if (opened.outcome == StepOutcome::Aborted) return false;
  if (opened.outcome == StepOutcome::Failed) return true;

  // numberA switches the delayed-start and failure-flag items on when nonzero; for the SID type, 2
  // maps to restricted and any other value is passed on as the number.
  const int32_t a = NumberOf(numberA);
  SERVICE_DELAYED_AUTO_START_INFO delayed{a != 0};
  SERVICE_FAILURE_ACTIONS_FLAG failureFlag{a != 0};
  SERVICE_SID_INFO sid{static_cast<DWORD>(a == 2 ? SERVICE_SID_TYPE_RESTRICTED : a)};
  std::wstring privileges;
  // Privileges are split at "[~]" with empty items dropped, then closed with an extra null; an
  // empty text gives just that null.
  for (const Text& privilege : SplitText(text, kClearSetting)) {
    if (!privilege.empty()) privileges += WideCopy(privilege) + L'\0';
  }
  privileges += L'\0';
  SERVICE_REQUIRED_PRIVILEGES_INFOW required{privileges.data()};
  // All five structures are built whatever the setting; only the chosen one is passed, and as
  // locals they outlive the step that uses info.
  SERVICE_PRESHUTDOWN_INFO preshutdown{static_cast<DWORD>(NumberOf(numberB))};
  DWORD level = 0;
  void* info = nullptr;
  // Settings 0 to 4 pick the level; any other value returns true with no change and no log line.
  switch (NumberOf(setting)) {
    case 0: level = SERVICE_CONFIG_DELAYED_AUTO_START_INFO; info = &delayed; break;
    case 1: level = SERVICE_CONFIG_FAILURE_ACTIONS_FLAG; info = &failureFlag; break;
    case 2: level = SERVICE_CONFIG_SERVICE_SID_INFO; info = &sid; break;
    case 3: level = SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO; info = &required; break;
    case 4: level = SERVICE_CONFIG_PRESHUTDOWN_INFO; info = &preshutdown; break;
    default: return true;  // no such setting: nothing to change
  }
  const StepOutcome outcome = RunSystemStep(
      host, SystemStep{[&] {
                         return ChangeServiceConfig2W(opened.service.Get(), level, info) ? StepAttempt::Success()
                                                                                          : StepAttempt::Failure(GetLastError());
                       },
                       objectText});
  if (outcome == StepOutcome::Aborted) return false;
  if (outcome == StepOutcome::Done) host.WriteLogLine(u"        < " + objectText + u" >");
  return true;
}

bool ExecuteConfigureServiceFailure(ExecutorHost& host, const std::vector<Text>& fields) {
  if (!WindowsVistaOrLater(host)) return false;
  const Text name = FieldAt(fields, 0);
  const Text rebootMessage = FieldAt(fields, 1);
  const Text command = FieldAt(fields, 2);
  const Text resetPeriod = FieldAt(fields, 3);
  const Text actionsText = FieldAt(fields, 4);
  if (!host.NativeProgress(name + u"...", 0)) return false;
  const Text objectText = name + u", " + actionsText;
  OpenedService opened = OpenService(host, name, objectText);
  if (opened.outcome == StepOutcome::Aborted) return false;
  if (opened.outcome == StepOutcome::Failed) return true;

  std::vector<SC_ACTION> actions;
  const std::vector<Text> items = DecodeCommaText(actionsText);
  // Items come in threes: the first of each three is not used, the second names the type and the
  // third gives the delay. Leftover items are ignored, so 7 items give 2 actions.
  for (size_t at = 0; at + 2 < items.size(); at += 3) {
    actions.push_back(SC_ACTION{FailureActionType(items[at + 1]), static_cast<DWORD>(NumberOf(items[at + 2]))});
  }
  // The reboot message and command keep their storage here, so the pointers set below stay valid
  // through every attempt.
  std::optional<std::wstring> reboot = TextSetting(rebootMessage);
  std::optional<std::wstring> program = TextSetting(command);
  SERVICE_FAILURE_ACTIONSW failure{};
  failure.dwResetPeriod = static_cast<DWORD>(NumberOf(resetPeriod));
  failure.lpRebootMsg = reboot ? reboot->data() : nullptr;
  failure.lpCommand = program ? program->data() : nullptr;
  failure.cActions = static_cast<DWORD>(actions.size());
  // No actions give a null list and a count of 0, which FailureActionsKept accepts without
  // querying.
  failure.lpsaActions = actions.empty() ? nullptr : actions.data();
  const StepOutcome outcome = RunSystemStep(
      host, SystemStep{[&] {
                         if (!ChangeServiceConfig2W(opened.service.Get(), SERVICE_CONFIG_FAILURE_ACTIONS, &failure)) {
                           return StepAttempt::Failure(GetLastError());
                         }
                         // A change the manager accepted but did not keep fails with its own
                         // message instead of the system's text.
                         return FailureActionsKept(opened.service.Get(), failure)
                                    ? StepAttempt::Success()
                                    : StepAttempt::Failure(ERROR_NOT_SUPPORTED, Text(kFailureActionsNotKept));
                       },
                       objectText});
  if (outcome == StepOutcome::Aborted) return false;
  if (outcome == StepOutcome::Done) {
    host.WriteLogLine(u"        < " + name + u", " + actionsText + u", " + rebootMessage + u", " + command + u", " +
                      resetPeriod + u" >");
  }
  return true;
}

}  // namespace quorvex

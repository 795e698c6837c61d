// The service executors: "Install Service" (the program's files, then the
// service in the service manager), "Control Service", "Configure Service"
// and "Configure Service Failure".
#pragma once

// Before the engine's headers, so that the undo kind DeleteFile keeps its
// name (undo_element.h lifts the system's macro of that name).
#include <windows.h>

#include <vector>

#include "native/action_executor.h"
#include "platform/text.h"

namespace quorvex {

// Block: header, name, display name, description, (unused), dependencies
// ("[~]"-separated, "$NULL$" for "~", "+" marks a load-order group), target
// folder, own process ("0") or shared, interactive, start type, error
// control, account, password, arguments. The group's last file is the
// service's program.
bool ExecuteInstallService(ExecutorHost& host, const std::vector<Text>& fields);

// Block: service, arguments, operation (modulo 3: start, stop, stop and
// delete), wait, start type (10, 20, 30: automatic, on demand, disabled).
bool ExecuteControlService(ExecutorHost& host, const std::vector<Text>& fields);

// Block: service, setting 0-4, number A, number B, text.
bool ExecuteConfigureService(ExecutorHost& host, const std::vector<Text>& fields);

// Block: service, reboot message, command, reset period, actions (comma
// text of label, action name, delay triples).
bool ExecuteConfigureServiceFailure(ExecutorHost& host, const std::vector<Text>& fields);

// The dependencies field as the service manager takes it: service names,
// then the load-order groups each prefixed with "+", every item ended by a
// zero and the list by another.
std::wstring ServiceDependencies(TextView field);

}  // namespace quorvex
